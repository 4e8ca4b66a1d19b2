// Resource and control numbers of the controller picker, shared by its resource script and
// its dialog procedure.
#pragma once

#define IDD_PICKER_DIALOG 4000
#define IDC_PICKER_LIST 1000
#define IDC_PICKER_EDIT 1001
