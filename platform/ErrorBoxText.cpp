#include "ErrorBoxText.h"

namespace tsc {

std::string errorBoxText(const std::string& message)
{
    // The full stop follows the message's own last character, before any escaping.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return escapedText(message + ".");
    return escapedText(message);
}

} // namespace tsc
