#pragma once

namespace korvel {

class FlexGrid;

// Holds a grid's redraw off for a block of changes and switches it back when
// the block is left, by an exception too: a grid left with redraw off is
// never repainted again. The state it goes back to is the one the grid had,
// unless the block names the state it must end in; end() switches back early
// for code that must run with redraw on before the block closes.
class RedrawOff {
public:
    explicit RedrawOff(FlexGrid& grid);
    RedrawOff(FlexGrid& grid, bool after);
    ~RedrawOff();
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

    void end();

private:
    FlexGrid* m_grid;
    bool m_after;
};

} // namespace korvel
