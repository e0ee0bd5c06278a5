/*
 * Composes each failure's message in its own constructor or factory, so throwing code supplies at
 * most the offending text or file name.
 */
#include "Exceptions.h"

namespace tsc {

EConvertError EConvertError::notAFloat(const std::string& text)
{
    return EConvertError("'" + text + "' は浮動小数点数ではありません");
}

EOverflow::EOverflow() : Exception("浮動小数点数のオーバーフロー") {}

EZeroDivide::EZeroDivide() : Exception("0 による浮動小数点数除算") {}

EInvalidOp::EInvalidOp() : Exception("不正な浮動小数点数演算命令") {}

EFCreateError::EFCreateError(const std::string& fileName)
    : Exception("ファイル " + fileName + " を作成できません")
{
}

EWriteError::EWriteError() : Exception("ストリームへの書き込みエラー") {}

} // namespace tsc
