// CAboutDlg: the about box, reached from the main dialog's system menu.
#pragma once

#include "afx/Dialog.h"

class CAboutDlg : public CDialog
{
public:
    CAboutDlg();
};
