#pragma once

#include <array>
#include <string>
#include <vector>

#include "checker/screens/checker_screen.h"

namespace mrv {

// The checker's screens on a terminal: the start screen with its message
// box, the action screen (mode, archive name, twelve action boxes, the
// message field "Messie", the disk picture, the logo, the status line and
// the status cells) and the end.
class LocalScreens : public CheckerScreen {
public:
    void write_line(std::string_view cp437, std::uint8_t attribute = 7) override;
    void write_text(std::string_view cp437, std::uint8_t attribute = 7) override;
    // The screen shows the check; the line is kept for the end.
    void result_line(std::string_view utf8) override { results_.emplace_back(utf8); }
    void leave_with_summary(const std::vector<std::string>& summary_cp437) override;
    void show_start_screen() override;  // STARTSCREEN
    void save_screen() override;

    int TopOffset() const { return top_offset_; }
    int ActiveAction() const { return active_action_; }

protected:
    void draw_action_screen() override;  // AKTIONSCREEN
    void draw_end_screen() override;     // ENDSCREEN
    void draw_messie(std::string_view cp437) override;
    void draw_action(int action) override;
    void draw_reset_actions() override;
    void draw_arc_name(std::string_view cp437) override;
    void draw_disk_label(std::string_view name, std::string_view extension) override;
    void draw_status_line(std::string_view cp437) override;

private:
    void draw_box(int action, std::uint8_t attr);
    // Writes at a position of the action window.
    void put_in_action_window(int x, int y, std::string_view text, std::uint8_t attr);

    int top_offset_ = 0;
    std::vector<std::string> results_;
    int active_action_ = 0;
};

// The status cells of the action screen's last row, left to right.
std::string StatusCells();

// The mode word of the action screen's first row: "FILE", or in base mode
// the board's short name ("RA11", "SBBS", "EZY " ...).
std::string ActionModeWord();

// The text of action box n (1..12), 21 characters.
const char* ActionName(int action);

// The banner of row 1 and the 10 x 72 logo picture, in CP437.
std::string Banner();
std::array<std::string, 10> LogoPicture();

}  // namespace mrv
