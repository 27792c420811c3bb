// Where the W by 25 screen of the terminal console (terminal.h) sits on a
// terminal of a given size (W 80, or 40 when the terminal is narrower than 80
// at start; fixed for the run, while the terminal may change its size):
//   25 rows or more   model rows 1-25 on terminal rows 1-25; rows 1-24 are the
//                     scroll region, so row 25 and the rows below stay blank
//   24 rows or fewer  row 25 (always blank) is not shown; the output area is
//                     seen through the terminal's rows, a window that follows
//                     the cursor, scrolling down and redrawn to go up
//   fewer than W columns  each model row is folded over as many terminal rows
//                     as it needs, written with automatic margins so that the
//                     terminal joins them again in its history; fewer model
//                     rows fit, and they are seen through the same window as
//                     on a short terminal
//   no scroll region  (csr) the output area scrolls by line feeds on the
//                     terminal's bottom row, which is row 25 (blank): on a
//                     taller terminal the screen sits on its bottom 25 rows
//
// Terminal rows count from 0 here. As a table:
//   rows x columns  W   region  => fold  view rows  offset  scroll bottom
//   25 x 80         80  csr     => 1     24         0       23
//   50 x 80         80  csr     => 1     24         0       23
//   24 x 80         80  csr     => 1     24         0       23
//   20 x 80         80  csr     => 1     20         0       19
//   25 x 40         80  csr     => 2     12         0       23
//   25 x 60         40  csr     => 1     24         0       23
//   10 x 20         80  csr     => 4     2          0       7
//   1 x 20          80  csr     => 4     1          0       0
//   25 x 80         80  none    => 1     24         0       24
//   50 x 80         80  none    => 1     24         25      49
//   51 x 40         80  none    => 2     24         1       50
//   20 x 40         80  none    => 2     10         0       19
#pragma once

namespace dl::host {

// At least one row and one column.
struct TerminalSize {
  int rows = 24;
  int columns = 80;
};

// Whether the terminal can set the rows that scroll (csr).
enum class ScrollRegion { Settable, None };

struct TerminalLayout {
  int fold = 1;            // terminal rows a model row takes
  int view_rows = 24;      // rows of the output area the terminal shows
  int offset = 0;          // the terminal row of the window's first row
  int scroll_bottom = 23;  // the terminal row whose line feed scrolls the output area
};

TerminalLayout lay_out_screen(TerminalSize size, int width, ScrollRegion region);

}  // namespace dl::host
