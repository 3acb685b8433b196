// decoywindow.exe TITLE MILLISECONDS: shows, for that long, a window with
// that title and an OK button, as another program's window (mAgicTV5's own
// new-reservation window, say) would be. Its exit code is the number of times
// its OK button was pressed.
#include "support/DecoyWindow.h"

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
    {
        return -1;
    }
    DecoyWindow decoy(argv[1]);
    if (!decoy.IsMade())
    {
        return -1;
    }
    DecoyWindow::Serve(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    return decoy.Clicks();
}
