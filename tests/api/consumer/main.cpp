/*
 * Exits 0 when statistics returns and the by-name call with one argument throws quillet::Error,
 * otherwise nonzero.
 */
#include <quillet/quillet.h>

#include <cstdio>

int main() {
    const quillet::LineStats s = quillet::statistics({3.0, 4.0}, {0.0, 1.0});
    try {
        quillet::call("Statistics", {1.0}, 1);
    } catch (const quillet::Error& error) {
        std::printf("mean %g, error %s\n", s.mean, error.identifier().c_str());
        return 0;
    }
    return 1;
}
