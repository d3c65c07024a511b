/*
 * Turns redraw off when built and restores it once, on end() or on destruction.
 */
#include "platform/controls/RedrawOff.h"

#include "platform/controls/FlexGrid.h"

namespace korvel {

// Reads the grid's redraw state before turning it off, so that state is what end() restores.
RedrawOff::RedrawOff(FlexGrid& grid) : RedrawOff(grid, grid.Redraw()) {}

RedrawOff::RedrawOff(FlexGrid& grid, bool after) : m_grid(&grid), m_after(after) {
    grid.setRedraw(false);
}

RedrawOff::~RedrawOff() {
    end();
}

void RedrawOff::end() {
    if (!m_grid) return;
    FlexGrid* grid = m_grid;
    // Clearing m_grid first makes any later end(), such as the destructor's, do nothing.
    m_grid = nullptr;
    grid->setRedraw(m_after);
}

} // namespace korvel
