#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace korvel {

class Form;

// The open-windows list and the windows known by name. The program registers a
// factory for each of its windows, so that code without widgets of its own can
// load and show a window by its name.
class FormRegistry {
public:
    using Factory = std::function<Form*()>;

    static void Register(const QString& name, Factory factory);
    static bool IsRegistered(const QString& name);

    // The window of that name: the one made here while it is loaded, else a new
    // one from the factory, loaded. Null when no factory is registered or when the
    // new window unloaded itself while it loaded.
    static Form* Load(const QString& name);
    template <typename T> static T* Load(const QString& name) {
        return dynamic_cast<T*>(Load(name));
    }
    // The window of that name made here when it is loaded; never loads one.
    static Form* Find(const QString& name);
    template <typename T> static T* Find(const QString& name) {
        return dynamic_cast<T*>(Find(name));
    }

    // Every loaded window in load order, the first loaded at index 0. The list
    // changes with every load and unload: whoever unloads while walking it walks
    // a copy.
    static const std::vector<Form*>& OpenForms();

    // Back to the start of a run (tests): every window leaves the list without
    // its Unload event and is deleted, and the factories are forgotten.
    static void Reset();

private:
    friend class Form;
    static void Loaded(Form* form);
    static void Unloaded(Form* form);
};

// The open-windows list, in load order.
inline const std::vector<Form*>& Forms() {
    return FormRegistry::OpenForms();
}

} // namespace korvel
