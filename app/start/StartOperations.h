#pragma once

#include <QString>

namespace korvel {

class Form;

// What the guide asks of the start window, and all it may: its window (icon,
// title, showing it again), the locale chosen, and a restart on the panel
// table. The start window implements it; the guide includes this header,
// never the start window's own.
class StartOperations {
public:
    // The loaded start window, or null.
    static StartOperations* Loaded();

    virtual Form& StartForm() = 0;
    // The locale chosen in the start window's list; empty when none is.
    virtual QString LocaleChosen() const = 0;
    // Restarts the window on the panel table of the current locale template;
    // the caller shows the window.
    virtual void cmdNewClicked() = 0;

protected:
    StartOperations() = default;
    ~StartOperations() = default;
    StartOperations(const StartOperations&) = delete;
    StartOperations& operator=(const StartOperations&) = delete;
};

} // namespace korvel
