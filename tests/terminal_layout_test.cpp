#include "host/console/terminal_layout.h"

#include <gtest/gtest.h>

namespace dl::host {
namespace {

// The table of terminal_layout.h.
TEST(TerminalLayout, ScreenOnTerminalsOfEverySize) {
  struct Case {
    TerminalSize size;
    int width;
    ScrollRegion region;
    TerminalLayout layout;
  };
  constexpr ScrollRegion kCsr = ScrollRegion::Settable;
  constexpr ScrollRegion kNone = ScrollRegion::None;
  const Case cases[] = {
      {{25, 80}, 80, kCsr, {1, 24, 0, 23}},    // row 25 below the scroll region
      {{50, 80}, 80, kCsr, {1, 24, 0, 23}},    // the rows below 25 unused
      {{24, 80}, 80, kCsr, {1, 24, 0, 23}},    // row 25 not shown
      {{20, 80}, 80, kCsr, {1, 20, 0, 19}},    // a window of 20 rows
      {{25, 40}, 80, kCsr, {2, 12, 0, 23}},    // each row folded over two
      {{25, 60}, 40, kCsr, {1, 24, 0, 23}},    // narrow at start: W is 40
      {{10, 20}, 80, kCsr, {4, 2, 0, 7}},      // folded over four
      {{1, 20}, 80, kCsr, {4, 1, 0, 0}},       // a row too short for one fold
      {{25, 80}, 80, kNone, {1, 24, 0, 24}},   // scrolls on row 25
      {{50, 80}, 80, kNone, {1, 24, 25, 49}},  // on the bottom 25 rows
      {{51, 40}, 80, kNone, {2, 24, 1, 50}},   // folded, on the bottom 50
      {{20, 40}, 80, kNone, {2, 10, 0, 19}},
  };
  for (const Case& c : cases) {
    TerminalLayout layout = lay_out_screen(c.size, c.width, c.region);
    SCOPED_TRACE(::testing::Message() << c.size.rows << " x " << c.size.columns << ", W " << c.width
                                      << (c.region == kCsr ? ", csr" : ", no csr"));
    EXPECT_EQ(layout.fold, c.layout.fold);
    EXPECT_EQ(layout.view_rows, c.layout.view_rows);
    EXPECT_EQ(layout.offset, c.layout.offset);
    EXPECT_EQ(layout.scroll_bottom, c.layout.scroll_bottom);
  }
}

}  // namespace
}  // namespace dl::host
