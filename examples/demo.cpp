// Reads a two-column CSV (t,x with a header line) and prints the line
// statistics and the peaks of x, calling the module through its gateway.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_api.h"

extern "C" void xavFunction(int32_t, quillet::HostArray**, int32_t, quillet::HostArray**);

namespace {

using quillet::host::ArrayPtr;

std::vector<ArrayPtr> call(const std::string& name, std::vector<ArrayPtr> args, int32_t outCount) {
    ArrayPtr entry = quillet::host::newCharRow(name);
    std::vector<quillet::HostArray*> inputs{entry.get()};
    for (const ArrayPtr& arg : args) inputs.push_back(arg.get());
    return quillet::host::callGateway(&xavFunction, inputs, outCount);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillet_demo FILE.csv\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    std::vector<double> t, x;
    std::string line;
    std::getline(file, line);  // header
    while (std::getline(file, line)) {
        std::istringstream cells(line);
        double a, b;
        char comma;
        if (cells >> a >> comma >> b) {
            t.push_back(a);
            x.push_back(b);
        }
    }
    using namespace quillet::host;
    try {
        std::vector<ArrayPtr> args;
        args.push_back(newDoubleColumn(t));
        args.push_back(newDoubleColumn(x));
        auto stats = call("Statistics", std::move(args), 8);
        const char* names[8] = {"yMax", "yMin", "xAtMax", "xAtMin", "peakToPeak", "mean", "median", "rms"};
        for (int i = 0; i < 8; ++i) std::printf("%-11s %.17g\n", names[i], doubleData(stats[i].get())[0]);
    } catch (const CallError& error) {
        std::cerr << error.report().identifier << ": " << error.what() << "\n";
        return 1;
    }
    unloadModules();
    return 0;
}
