/*
 * Carries out a parsed command line: builds the graph, sets and wires the nodes, cooks the frames
 * and writes the results. Names and families for the output files are resolved before the first
 * frame, so a mistake there is refused before any cooking. Failures are thrown as exceptions from
 * the helpers and caught in one place, where they become a message and exit status 1.
 */
#include "tools/qvhost/run.h"

#include <filesystem>
#include <map>
#include <memory>

#include "host/graph.h"
#include "host/host_error.h"
#include "host/plugin_library.h"
#include "host/shapes_sop.h"
#include "tools/qvhost/csv_writer.h"
#include "tools/qvhost/geometry_writer.h"
#include "tools/qvhost/report.h"

namespace qv::qvhost {

namespace {

using host::HostError;

constexpr const char* kBuiltinPrefix = "builtin:";

// A library named without a folder is the file of that name in the current folder, as a user
// who types it beside the file means; the system's loader would search its own paths instead.
std::string pluginFile(const std::string& library) {
    // "wave.so" becomes "./wave.so", while "plugins/wave.so" is passed on as it is.
    return std::filesystem::path(library).has_parent_path() ? library : "./" + library;
}

void buildGraph(const Options& options, host::Graph& graph) {
    std::map<std::string, host::PluginLibrary> libraries;
    for (const auto& option : options.nodes) {
        // Parameters, links and files refer to nodes by name, so a name must stand for one node
        // only.
        if (graph.find(option.name))
            throw HostError("node " + option.name + " is given twice");
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (option.library.rfind(kBuiltinPrefix, 0) == 0) {
            const std::string which = option.library.substr(std::string(kBuiltinPrefix).size());
            if (which != "shapes")
                throw HostError("unknown built-in node \"" + option.library +
                                "\" (there is builtin:shapes)");
            graph.add(host::makeShapesNode(option.name));
            continue;
        }
        // Nodes that name the same library share one load. The key is the text as typed, so
        // "wave.so" and "./wave.so" are two entries.
        auto it = libraries.find(option.library);
        if (it == libraries.end())
            it = libraries
                     .emplace(option.library, host::PluginLibrary::load(pluginFile(option.library)))
                     .first;
        graph.add(std::make_unique<host::Node>(option.name, it->second));
    }
}

// Runs after all nodes exist, so a link may name a node that was given later on the command line.
// Parameters are set first, then the links are made, and pulses come last, once the graph is known
// to have an order to cook in.
void configure(const Options& options, host::Graph& graph) {
    for (const auto& par : options.pars) {
        host::Node& node = graph.at(par.node);
        try {
            node.setPar(par.parameter, par.value);
        } catch (const HostError& e) {
            // Puts the option in front of the host's message, so the user sees which of several
            // --par options was refused.
            throw HostError("--par " + par.node + "." + par.parameter + ": " + e.what());
        }
    }
    for (const auto& link : options.links) {
        switch (link.type) {
            case LinkType::Sop:
                graph.linkSop(link.node, link.parameter, link.source);
                break;
            case LinkType::Chop:
                graph.linkChop(link.node, link.parameter, link.source);
                break;
            case LinkType::Input:
                graph.linkInput(link.node, link.source);
                break;
        }
    }
    graph.cookOrder();  // a cycle is refused before anything cooks
    for (const auto& pulse : options.pulses) {
        try {
            graph.at(pulse.node).pulse(pulse.parameter);
        } catch (const HostError& e) {
            throw HostError("--pulse " + pulse.node + "." + pulse.parameter + ": " + e.what());
        }
    }
}

// Looks up a node for an output option and refuses one of the wrong family, as a CSV file needs
// CHOP output and a geometry file SOP output.
host::Node& nodeOfFamily(host::Graph& graph, const std::string& name, host::OperatorFamily family,
                         const char* option) {
    host::Node& node = graph.at(name);
    if (node.family() != family)
        throw HostError(std::string(option) + " " + name + ": node is a " +
                        host::familyName(node.family()) + ", not a " + host::familyName(family));
    return node;
}

}  // namespace

int run(const Options& options, std::ostream& out, std::ostream& err) {
    try {
        host::Graph graph;
        buildGraph(options, graph);
        configure(options, graph);

        // Declared after the graph, so these node pointers are gone before the nodes they point
        // to.
        std::vector<std::pair<host::Node*, CsvWriter>> csvFiles;
        for (const auto& csv : options.csv) {
            host::Node& node = nodeOfFamily(graph, csv.node, host::OperatorFamily::Chop, "--csv");
            // The file is created here, before cooking, so a path that cannot be written stops the
            // run early.
            csvFiles.emplace_back(&node, CsvWriter(csv.file));
        }
        // Filled in the order of options.geometry, because the writing loop below pairs the two
        // lists by index.
        std::vector<host::Node*> geometryNodes;
        for (const auto& geometry : options.geometry)
            geometryNodes.push_back(
                &nodeOfFamily(graph, geometry.node, host::OperatorFamily::Sop, "--geometry"));

        for (int frame = 0; frame < options.frames; ++frame) {
            graph.cookFrame(options.fps);
            // Each frame's output is appended before the next cook, while geometry is written
            // once, from the last frame.
            for (auto& [node, writer] : csvFiles)
                writer.append(node->chopOutput());
        }
        for (size_t i = 0; i < options.geometry.size(); ++i)
            writeGeometryFile(options.geometry[i].file, geometryNodes[i]->sopOutput());

        if (options.info) {
            for (const auto& node : graph.nodes())
                printInfo(out, *node);
        }
        int status = 0;
        for (const auto& node : graph.nodes()) {
            for (const auto& message : node->hostErrors())
                err << "qvhost: warning: " << node->name() << ": " << message << '\n';
            printSummary(out, *node);
            if (options.failOnError) {
                if (const std::string shown = node->error(); !shown.empty()) {
                    err << "qvhost: node " << node->name() << " shows an error: " << shown << '\n';
                    // The loop goes on after an error, so the remaining nodes still get their
                    // summary and their own error line.
                    status = 3;
                }
            }
        }
        return status;
    } catch (const std::exception& e) {
        // Status 1 also covers a failure halfway through the frames; CSV rows written up to then
        // are not removed.
        err << "qvhost: error: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace qv::qvhost
