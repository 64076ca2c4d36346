#pragma once
// Something a command can be routed to: a pane, a document, a frame, the
// application. Each declares its commands once, in a table of entries (id,
// handler, enabled state, check state) that both the router and the menu
// states read. The router asks each target in turn; the first that declares
// a command id decides whether it is enabled and runs it.

#include <cassert>
#include <functional>
#include <utility>
#include <vector>

namespace tabrel {

/// One command a target declares.
struct CommandEntry {
    int id = 0;
    std::function<void()> run;
    std::function<bool()> enabled;  ///< empty: always enabled
    std::function<bool()> checked;  ///< empty: not a check item

    bool IsEnabled() const { return !enabled || enabled(); }
    bool IsChecked() const { return checked && checked(); }
};

/// The commands of one target, each id declared once.
class CCommandTable {
public:
    /// Declares command `id`; an empty `enabled` means always enabled.
    void Add(int id, std::function<void()> run, std::function<bool()> enabled = {},
             std::function<bool()> checked = {})
    {
        assert(!Find(id) && "a command is declared once per target");
        m_entries.push_back(CommandEntry{id, std::move(run), std::move(enabled), std::move(checked)});
    }
    /// Declares command `id` as one this target takes but never offers.
    void AddDisabled(int id)
    {
        Add(id, [] {}, [] { return false; });
    }

    /// The entry of `id`, or nullptr when this target does not declare it.
    const CommandEntry* Find(int id) const
    {
        for (const CommandEntry& entry : m_entries) {
            if (entry.id == id)
                return &entry;
        }
        return nullptr;
    }
    const std::vector<CommandEntry>& Entries() const { return m_entries; }

private:
    std::vector<CommandEntry> m_entries;
};

class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    /// The commands this target declares.
    virtual const CCommandTable& Commands() const = 0;

    /// Whether this target declares `id` and it is enabled now.
    bool CanRun(int id) const
    {
        const CommandEntry* entry = Commands().Find(id);
        return entry && entry->IsEnabled();
    }
    /// Runs `id` when this target declares it and it is enabled; returns
    /// whether it ran.
    bool RunCommand(int id)
    {
        const CommandEntry* entry = Commands().Find(id);
        if (!entry || !entry->IsEnabled())
            return false;
        const std::function<void()> run = entry->run;  // the handler may close what holds the table
        run();
        return true;
    }
};

}  // namespace tabrel
