#include "host/console/terminal_layout.h"

#include <algorithm>

namespace dl::host {
namespace {

constexpr int kOutputRows = 24;
constexpr int kModelRows = 25;

}  // namespace

TerminalLayout lay_out_screen(TerminalSize size, int width, ScrollRegion region) {
  TerminalLayout layout;
  layout.fold = (width + size.columns - 1) / size.columns;
  int fitting = std::max(1, size.rows / layout.fold);
  layout.view_rows = std::min(fitting, kOutputRows);
  if (region == ScrollRegion::Settable) {
    layout.offset = 0;
    layout.scroll_bottom = std::min(layout.view_rows * layout.fold, size.rows) - 1;
  } else {
    // Only the terminal's bottom row scrolls the output area alone: the
    // window, and row 25 below it when it fits, sit at the bottom.
    layout.offset = std::max(0, size.rows - std::min(fitting, kModelRows) * layout.fold);
    layout.scroll_bottom = size.rows - 1;
  }
  return layout;
}

}  // namespace dl::host
