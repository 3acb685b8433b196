// Resource ids of Yorvane.exe, grouped per dialog. Read by the resource
// compiler and by C++ alike: plain #defines only.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Application
#define IDR_MAINFRAME 128
#define IDM_ABOUTBOX 0x0010

// About box
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101

// Main dialog
#define IDD_YORVANE_DIALOG 102
#define IDC_UNREGISTER 1050
#define IDC_OPENERS 1051
#define IDC_PLACES 1052
#define IDC_OK_TEXT 1053
// The main dialog's stand-in in a start with files
#define IDD_YORVANE_OWNER 103

// Update reservation dialog
#define IDD_UPDATE_DIALOG 129
#define IDC_OPEN_MODIFY 1003
#define IDC_NEW_TITLE 1013
#define IDC_NEW_INFO 1014
#define IDC_STATION 1017
#define IDC_CHANNEL 1018
#define IDC_PERIOD 1019
#define IDC_CUR_INFO 1020
#define IDC_CUR_TITLE 1021
#define IDC_WEEK 1022
