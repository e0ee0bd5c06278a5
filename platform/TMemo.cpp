/*
 * Builds a plain text box whose Lines edits that same box.
 */
#include "TMemo.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), Lines(*this) {}
