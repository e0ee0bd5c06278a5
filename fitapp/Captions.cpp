#include "Captions.h"

namespace tsc::fitapp {

QComboBox* choiceBox(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const char* item : items)
        box->addItem(text(item));
    return box;
}

} // namespace tsc::fitapp
