/*
 * Holds the table that maps command names to their declaring functions, and the output options
 * that commands share. addOutputOptions registers --json, --digits and --exact; setOutputDigits
 * settles the last two once the options have been parsed. The chosen digits are kept as display
 * state outside the option structs, so the run functions never receive them.
 */
#include "cli/command_table.h"

#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/usage_error.h"

namespace quillet::cli {

const std::vector<Command>& commandTable() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The entry for batch has no declaring function: test for null before calling
    // one.
    static const std::vector<Command> table = {
        {"list", "List the entry points with their input and result counts", false, declareList},
        {"call", "Call an entry point: quillet call NAME [INPUTS...]", false, declareCall},
        {"stats", "Line statistics of a column of a file", true, declareStats},
        {"peaks", "Peaks of a column of a file, with 0-based indices", true, declarePeaks},
        {"batch",
         "Measure many files at once, locally or on a cluster: quillet batch MEASUREMENT FILE... (quillet batch "
         "--help lists the measurements)",
         false, nullptr},
        {"pulse", "Levels, transitions, aberrations, settling and cycles of a two-level waveform", true,
         declarePulse},
        {"jitter", "TIE, period, cycle-to-cycle and N-period jitter and duty-cycle distortion of a clock", false,
         declareJitter},
        {"skew", "Delay and phase between the edges of two columns of a file", false, declareSkew},
        {"chanpower", "Power of a band of a spectrum (or of recorded samples)", true, declareChanpower},
        {"obw", "Occupied bandwidth of a spectrum (or of recorded samples)", true, declareObw},
        {"acpr", "Adjacent channel power ratios of a spectrum (or of recorded samples)", true, declareAcpr},
        {"thd", "Harmonic distortion of a spectrum or recorded samples: powers, THD, SNR, SINAD, SFDR, ENOB, THD+N",
         true, declareThd},
        {"imd", "Two-tone intermodulation of a spectrum or recorded samples: tones, products, intercepts", true,
         declareImd},
    };
    return table;
}

void addOutputOptions(OptionList& options, bool& json, const std::string& byDefault) {
    options.flag("--json", json, "Write JSON").output();
    OptionDecl digits{"--digits", "Round the text output to N significant digits, 1 to 17 (default: " + byDefault + ")",
                      "N", ValueKind::Count, OptionUse::Output};
    digits.take = [](const std::string& text) {
        const std::optional<double> n = parseNumber(text);
        // The range is tested before the cast, so the conversion to int cannot overflow, and the
        // negated form rejects NaN as well. "2.5" passes the range but is cast to 2, which differs
        // from 2.5, and is refused.
        if (!n || !(*n >= 1 && *n <= 17) || *n != static_cast<double>(static_cast<int>(*n)))
            throw UsageError("'" + text + "' is not a whole number from 1 to 17");
        setDisplayDigits(static_cast<int>(*n));
    };
    options.add(std::move(digits));
    // Static so that the option has a target after this function returns. Its value is not read
    // here; setOutputDigits looks at whether the option was given.
    static bool exact = false;  // one command runs a time: its flag
    options.flag("--exact", exact, "Write the text output in the fewest digits that read back to the same bits")
        .output();
}

// Needs a parsed list. Testing what was given, not the order of arrival, makes --exact and
// --digits conflict whichever comes first.
void setOutputDigits(const OptionList& options) {
    const OptionDecl* exact = options.find("--exact");
    // A command that does not declare --exact leaves the digits as they are.
    if (exact == nullptr || exact->given.empty()) return;
    // The lookup of --digits is not checked for null, so a command that declares --exact must
    // declare --digits too, as addOutputOptions does.
    if (!options.find("--digits")->given.empty()) throw UsageError("--exact: --digits N gives the digits already");
    // 0 lies outside the 1 to 17 that --digits accepts, so it can stand for the exact form.
    setDisplayDigits(0);
}

}  // namespace quillet::cli
