// tsccalc: the window. Reads no command line; exits 0 at every orderly end.

#include <memory>

#include "Unit1.h"
#include "platform/TApplication.h"

int main(int, char** argv)
{
    // The program's name only: Qt's own options on the command line are not read either.
    int argc = 1;
    TApplication application(argc, argv);
    return application.Run([&] { return std::make_unique<TForm1>(application); });
}
