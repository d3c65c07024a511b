/*
 * Keeps all registry state in one lazily made static Registry: factories by name, the instance
 * last made for each name, and the open list in load order. Form updates that list itself through
 * Loaded and Unloaded. Instances are held by QPointer, so a deleted form reads as null. Load
 * reuses the loaded instance of a name or builds one from its factory and loads it.
 */
#include "platform/forms/FormRegistry.h"

#include "platform/forms/Form.h"

#include <QPointer>
#include <algorithm>
#include <map>

namespace korvel {
namespace {

struct Registry {
    std::map<QString, FormRegistry::Factory> factories;
    // The window each name stands for while it is loaded.
    std::map<QString, QPointer<Form>> instances;
    std::vector<Form*> open;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

// Registering a name again replaces its factory; a form already made stays.
void FormRegistry::Register(const QString& name, Factory factory) {
    registry().factories[name] = std::move(factory);
}

bool FormRegistry::IsRegistered(const QString& name) {
    return registry().factories.count(name) != 0;
}

Form* FormRegistry::Find(const QString& name) {
    auto& r = registry();
    const auto it = r.instances.find(name);
    // The entry outlives an unload, so an unloaded form waiting for deletion counts as absent.
    if (it == r.instances.end() || !it->second || !it->second->IsLoaded()) return nullptr;
    return it->second.data();
}

Form* FormRegistry::Load(const QString& name) {
    if (Form* loaded = Find(name)) return loaded;
    auto& r = registry();
    const auto factory = r.factories.find(name);
    if (factory == r.factories.end() || !factory->second) return nullptr;
    QPointer<Form> form = factory->second();
    if (!form) return nullptr;
    // Recorded before Load, so a Find inside Form_Load already returns this form.
    r.instances[name] = form;
    if (!form->Load()) return nullptr;
    return form;
}

const std::vector<Form*>& FormRegistry::OpenForms() {
    return registry().open;
}

void FormRegistry::Loaded(Form* form) {
    registry().open.push_back(form);
}

void FormRegistry::Unloaded(Form* form) {
    auto& open = registry().open;
    open.erase(std::remove(open.begin(), open.end(), form), open.end());
}

void FormRegistry::Reset() {
    auto& r = registry();
    // Each loaded flag is cleared before delete, so the destructor leaves the list alone.
    const auto open = r.open;
    r.open.clear();
    for (Form* form : open) {
        form->m_loaded = false;
        form->m_keepAlive.reset();
        form->hide();
        delete form;
    }
    // Forms already deleted above read as null here; the rest are unloaded forms still waiting for
    // deleteLater.
    for (auto& [name, instance] : r.instances)
        delete instance.data();
    r.instances.clear();
    r.factories.clear();
}

} // namespace korvel
