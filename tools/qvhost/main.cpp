// qvhost: the stand-in host's command line. Loads operator plug-ins as nodes, sets and
// wires them, cooks host frames and writes or prints what they produce.
#include <iostream>
#include <string>
#include <vector>

#include "tools/qvhost/options.h"
#include "tools/qvhost/run.h"

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        const auto options = qv::qvhost::parseOptions(args);
        if (options.help) {
            std::cout << qv::qvhost::usageText();
            return 0;
        }
        return qv::qvhost::run(options, std::cout, std::cerr);
    } catch (const qv::qvhost::UsageError& e) {
        std::cerr << "qvhost: " << e.what() << "\n" << qv::qvhost::usageText();
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "qvhost: error: " << e.what() << '\n';
        return 1;
    }
}
