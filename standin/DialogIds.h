// The stand-in's two windows and their controls: for TvmCtl.rc, for the code
// that fills and reads them, and for tests and programs that drive them. OK
// and Cancel are IDOK and IDCANCEL in both.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1) // labels that nobody addresses
#endif

// "新規予約": the registration window of _TVM_SetReservation@12. Every
// control but the buttons only shows the programme.
#define IDD_NEW_RESERVATION 200
#define IDC_NEWRES_CHANNEL 1001     // the record's input name (szName)
#define IDC_NEWRES_INPUT 1002       // the stand-in's input that will record, and its identifier
#define IDC_NEWRES_START 1003       // "2009/04/06(月) 06:30"
#define IDC_NEWRES_END 1004         // the same form
#define IDC_NEWRES_TITLE 1005       // the title
#define IDC_NEWRES_DESCRIPTION 1006 // read-only edit: the description

// "予約変更": the change window of _TVM_OpenModifyReservationDialog@12.
#define IDD_MODIFY_RESERVATION 201
#define IDC_MODRES_ID 1101    // the reservation ID
#define IDC_MODRES_START 1102 // the start, as in the registration window
#define IDC_MODRES_END 1103   // the end
#define IDC_MODRES_INPUT 1104 // drop-down list: the usable inputs (the record's own first when it is none of them)
#define IDC_MODRES_TITLE 1105 // edit: the title
#define IDC_MODRES_DESCRIPTION 1106 // multi-line edit: the description
#define IDC_MODRES_ERROR 1107       // why OK was refused; empty otherwise
