/*
 * Turns the program's arguments into options and a list of steps, or into the first error met. The
 * argument reader takes the options and answers where the steps start; from there readStep() is
 * called again and again, each call looking up one word in kStepForms, taking as many arguments as
 * its row asks for and moving the shared index past them. No step is run here, so a mistake in the
 * last step still refuses the whole line.
 */
#include "tools/hsdsp_client/client_command_line.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "tools/args/argument_reader.h"

namespace qv::hsdsp_client {

namespace {

// A step's word, what it does, how many arguments follow it and what its refusal says when
// they do not.
struct StepForm {
    std::string_view word;
    StepKind kind;
    std::size_t arguments;
    const char* missing;
};

// readStep() tells arguments apart only by these counts, so a count must agree with the fields it
// fills there.
constexpr StepForm kStepForms[] = {
    {"list", StepKind::List, 0, ""},
    {"catalogs", StepKind::Catalogs, 0, ""},
    {"animations", StepKind::Animations, 0, ""},
    {"connect", StepKind::Connect, 1,
     "connect needs a TARGET (an address, a name, or '' for the first seen)"},
    {"exec", StepKind::Exec, 1, "exec needs a command LINE"},
    {"pictures", StepKind::Pictures, 1, "pictures needs a CATALOG"},
    {"get-global", StepKind::GetGlobal, 1, "get-global needs an INDEX"},
    {"set-global", StepKind::SetGlobal, 2, "set-global needs an INDEX and a VALUE"},
    {"upload", StepKind::Upload, 2, "upload needs a CATALOG and a picture NAME"},
};

// A global's index and value from a step's arguments.
Result<void> readGlobal(const args::ArgumentReader& reader, const std::string& word,
                        std::span<const std::string> given, ClientStep& step) {
    const auto index = args::readNumber<std::int32_t>(given[0], {});
    if (!index)
        return reader.badValue(word + ": INDEX", "a whole number", given[0]);
    step.index = *index;
    // get-global has a single argument, so given[1] exists only for set-global.
    if (step.kind != StepKind::SetGlobal)
        return {};
    const auto value = args::readNumber<double>(given[1], {});
    if (!value)
        return reader.badValue(word + ": VALUE", "a finite number", given[1]);
    step.value = *value;
    return {};
}

// The step whose word is at args[at], with its arguments; moves at past them.
Result<ClientStep> readStep(const args::ArgumentReader& reader, std::span<const std::string> args,
                            std::size_t& at) {
    // The index moves past the word at once, so that below it points at the first argument.
    const std::string& word = args[at++];
    const auto form = std::find_if(std::begin(kStepForms), std::end(kStepForms),
                                   [&](const StepForm& f) { return f.word == word; });
    if (form == std::end(kStepForms))
        return Error<>{0, "unknown step \"" + word + "\""};
    // Limited to what is left: "set-global 5" at the end of the line has one of its two arguments,
    // and a span of two would run past the end. The words are not looked at, so "exec list" takes
    // "list" as the command line and not as a step.
    const std::size_t given = std::min(form->arguments, args.size() - at);
    const std::span<const std::string> arguments = args.subspan(at, given);
    at += given;
    // Runs before the arguments are used, so the code below can index them by the form's count.
    if (given < form->arguments)
        return Error<>{0, form->missing};

    ClientStep step;
    step.kind = form->kind;
    step.label = word;
    for (const std::string& argument : arguments)
        step.label += " " + argument;
    if (step.kind == StepKind::GetGlobal || step.kind == StepKind::SetGlobal) {
        if (const Result<void> read = readGlobal(reader, word, arguments, step); !read)
            return read.error();
    } else if (!arguments.empty()) {
        step.text = arguments[0];
        // Outside the globals only upload takes two arguments: the catalog goes to text, the
        // picture to name.
        if (arguments.size() > 1)
            step.name = arguments[1];
    }
    return step;
}

}  // namespace

Result<ClientCommandLine> parseClientCommandLine(std::span<const std::string> args,
                                                 std::string defaultLibrary) {
    ClientCommandLine line;
    // Set before the options are read, so that it holds unless --library replaces it.
    line.library = std::move(defaultLibrary);
    args::ArgumentRules rules;
    rules.operandsFollow = true;
    args::ArgumentReader reader(std::move(rules));
    reader.flag({"--help", "-h"}, line.help, true);
    reader.text("--library", line.library);
    reader.number<std::int32_t>(
        "--timeout", line.timeout,
        {"a number of ticks of 10 ms (0 or more)", {0, std::numeric_limits<std::int32_t>::max()}});

    // The options come first; the first word that is not one starts the steps.
    const Result<std::size_t> stepsStart = reader.read(args);
    if (!stepsStart)
        return stepsStart.error();
    // Comes before the check for steps, so that --help alone is not refused as "no step given".
    if (line.help)
        return line;
    std::size_t at = *stepsStart;
    if (at == args.size())
        return Error<>{0, "no step given"};
    // Ends because each readStep() moves the index past at least the step's own word.
    while (at < args.size()) {
        Result<ClientStep> step = readStep(reader, args, at);
        if (!step)
            return step.error();
        line.steps.push_back(std::move(*step));
    }
    return line;
}

}  // namespace qv::hsdsp_client
