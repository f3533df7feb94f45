/*
 * Runs a program under the pty_screen.py driver through python3 and turns the driver's printed
 * report into a PtyRun. RunInPty turns PtyOptions into driver flags, runs the driver to the end
 * with RunProgram, then splits its output at "=== " header lines into screens, an exit code, stty
 * text and a timeout flag. ScreenRow then picks single rows out of a captured screen. PtyAvailable
 * is the check to make before RunInPty, which needs python3 with pyte.
 */
#include "tests/support/pty_screen.h"

#include <sstream>

#include "tests/support/run_program.h"

namespace mrv::test {

namespace {
constexpr const char* kPython = "/usr/bin/python3";
}  // namespace

// Importing pyte is the whole probe: exit code 0 means python3 ran and found the module, and any
// other code, such as 127 when python3 cannot be started, means not available.
bool PtyAvailable() { return RunProgram(kPython, {"-c", "import pyte"}, {}).exit_code == 0; }

PtyRun RunInPty(const std::string& program, const std::vector<std::string>& args, const PtyOptions& options) {
    // The size goes as COLSxROWS, so the default options give "--size 80x25".
    std::vector<std::string> driver = {PTY_SCREEN_PY, "--size", std::to_string(options.cols) + "x" + std::to_string(options.rows)};
    for (const auto& [name, value] : options.env) driver.push_back("--env=" + name + "=" + value);
    if (!options.cwd.empty()) driver.push_back("--cwd=" + options.cwd);
    if (options.eight_bit) driver.push_back("--eight-bit");
    for (const auto& step : options.steps) driver.push_back("--step=" + step);
    // Everything after "--" is the program and its arguments, in order.
    driver.push_back("--");
    driver.push_back(program);
    driver.insert(driver.end(), args.begin(), args.end());

    PtyRun run;
    run.output = RunProgram(kPython, driver, {}).output;
    // Blocks: "=== screen", "=== exit N", "=== stty", "=== timeout ...".
    std::istringstream lines(run.output);
    std::string line;
    std::string* block = nullptr;
    // A header line closes the current block, and text lines are appended to whichever block is
    // open or dropped when none is. For example "=== screen", "ab", "cd", "=== exit 3" yields
    // screens {"ab\ncd"} and exit_code 3.
    while (std::getline(lines, line)) {
        if (line.rfind("=== ", 0) == 0) {
            block = nullptr;
            const std::string head = line.substr(4);
            if (head == "screen" || head.rfind("timeout", 0) == 0) {
                // A timeout header opens a screen just as "screen" does, and once set, timed_out
                // stays true for the rest of the output.
                run.timed_out = run.timed_out || head != "screen";
                run.screens.emplace_back();
                // The pointer is taken after emplace_back and cleared at the next header, so a
                // later emplace_back that moves the vector never leaves it pointing at an old
                // element.
                block = &run.screens.back();
            } else if (head.rfind("exit ", 0) == 0) {
                run.exit_code = std::stoi(head.substr(5));
            } else if (head == "stty") {
                block = &run.stty;
            }
            continue;
        }
        if (block) {
            if (!block->empty()) block->push_back('\n');
            *block += line;
        }
    }
    return run;
}

std::string ScreenRow(const std::string& screen, int y) {
    std::istringstream rows(screen);
    std::string row;
    // Rows count from 1, so a y of 0, a negative y or one past the last row gives the empty
    // string, as an empty row does.
    for (int i = 1; std::getline(rows, row); ++i) {
        if (i == y) return row;
    }
    return {};
}

}  // namespace mrv::test
