// A validator run of a reader plug-in, in the manner of plug-in validators: many instances,
// fuzzed parameters, and files that vanish, change or are cut between cooks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/node.h"
#include "host/plugin_library.h"
#include "testing/readers/temp_file.h"

namespace qv::readers::testing {

struct ValidatorSetup {
    std::string nodeName;   // instances are named nodeName0, nodeName1, ...
    std::string extension;  // of the files the run writes, with its dot
    std::vector<uint8_t> good;
    unsigned seed = 0;
};

// Two hundred instances, the first twenty cooked 25 times and the others twice. Before each
// cook the changing file is cut, removed or rewritten at random, and File is pointed at random
// at it, a good file, a missing one, the folder or nothing, and Reload pressed; then
// cookAndCheck sets the operator's own parameters from the same random source, cooks and
// checks the node. No instance may leave a host error.
inline void validatorRun(const host::PluginLibrary& library, const ValidatorSetup& run,
                         const std::function<void(host::Node&, std::mt19937&)>& cookAndCheck) {
    TempFolder folder;
    const std::string changingName = "changing" + run.extension;
    const std::string changing = TempFolder::utf8(folder.path() / changingName);
    const std::vector<std::string> paths = {
        changing,
        folder.write("good" + run.extension, run.good),
        TempFolder::utf8(folder.path() / ("missing" + run.extension)),
        TempFolder::utf8(folder.path()),
        "",
    };
    std::mt19937 random(run.seed);
    for (int instance = 0; instance < 200; ++instance) {
        host::Node node(run.nodeName + std::to_string(instance), library);
        const int cooks = instance < 20 ? 25 : 2;
        for (int cook = 0; cook < cooks; ++cook) {
            switch (random() % 4) {
                case 0: {
                    std::vector<uint8_t> bytes = run.good;
                    bytes.resize(random() % (bytes.size() + 1));
                    folder.write(changingName, bytes);
                    break;
                }
                case 1:
                    std::filesystem::remove(changing);
                    break;
                case 2:
                    folder.write(changingName, run.good);
                    break;
                default:
                    break;
            }
            if (random() % 3 == 0) {
                node.setPar("File", paths[random() % paths.size()]);
            }
            if (random() % 4 == 0) {
                node.pulse("Reload");
            }
            cookAndCheck(node, random);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        ASSERT_TRUE(node.hostErrors().empty()) << node.hostErrors().front();
    }
}

}  // namespace qv::readers::testing
