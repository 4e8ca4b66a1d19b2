/*
 * Finds a command's name in the command table, so each name is written once, beside its code.
 */
#include "tools/fake_controller/command_code.h"

#include "tools/fake_controller/command_table.h"

namespace qv::fake_controller {

std::string_view commandName(std::int64_t code) {
    const CommandRow* command = findCommand(code);
    return command != nullptr ? command->name : "unknown";
}

}  // namespace qv::fake_controller
