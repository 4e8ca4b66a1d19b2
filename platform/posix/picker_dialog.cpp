/*
 * Answers as Cancel at once and never touches the logic.
 */
#include "platform/picker_dialog.h"

namespace qv::platform {

bool runPickerDialog(PickerDialogLogic&) {
    return false;
}

}  // namespace qv::platform
