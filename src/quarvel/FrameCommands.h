#pragma once

#include "document/OpenDocument.h"

#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

namespace quarvel::app {

// What the interface asks of the frame's steps, as values: each is put on the application's
// list where it is asked for and taken by the step that carries it out, once.
namespace command {

// The document takes the focus and the keyboard (the focus step, at the next frame's start).
// Commands hold their documents weakly: a document closed before its command is taken is
// freed meanwhile, and the command does nothing.
struct FocusDocument {
    FocusDocument(document::DocumentHandle const& handle)
        : document(handle.weak())
    {
    }
    document::WeakDocumentHandle document;
};
// The document is written (the save step): over its file when it may be, else through Save As.
struct SaveDocument {
    SaveDocument(document::DocumentHandle const& handle)
        : document(handle.weak())
    {
    }
    document::WeakDocumentHandle document;
};
// The quick comparison's two texts are compared (the background step).
struct CompareTexts { };
// The assistant's input field asks for the keyboard (taken when the panel is drawn).
struct FocusAssistantInput { };
// The query field of the find bar or of the search panel asks for the keyboard; it waits
// until the field has it (or its bar closes).
enum class SearchField : uint8_t {
    FindBar,
    SearchPanel,
};
struct FocusSearchQuery {
    SearchField field { SearchField::FindBar };
};
// The library's rename field asks for the keyboard (taken when the field is drawn).
struct FocusLibraryRename { };
// The typed password of a locked document is tried (the loader step).
struct UnlockDocument {
    document::DocumentHandle document;
};

}

using FrameCommand = std::variant<command::FocusDocument, command::SaveDocument, command::CompareTexts, command::FocusAssistantInput,
    command::FocusSearchQuery, command::FocusLibraryRename, command::UnlockDocument>;

// The commands asked for and not yet taken, in the order they came.
class FrameCommands {
public:
    void push(FrameCommand command) { m_commands.push_back(std::move(command)); }

    // Takes every command of the kind, in order.
    template<typename T>
    std::vector<T> take()
    {
        std::vector<T> taken;
        std::erase_if(m_commands, [&](FrameCommand& command) {
            auto* held = std::get_if<T>(&command);
            if (!held)
                return false;
            taken.push_back(std::move(*held));
            return true;
        });
        return taken;
    }
    // Takes the commands of the kind; whether there was any.
    template<typename T>
    bool take_any() { return !take<T>().empty(); }

    template<typename T>
    bool has() const
    {
        return std::any_of(m_commands.begin(), m_commands.end(), [](FrameCommand const& command) { return std::holds_alternative<T>(command); });
    }
    // The query field asks for the keyboard.
    bool search_focus_asked(command::SearchField field) const
    {
        return std::any_of(m_commands.begin(), m_commands.end(), [&](FrameCommand const& command) {
            auto const* held = std::get_if<command::FocusSearchQuery>(&command);
            return held && held->field == field;
        });
    }
    // Takes the query field's focus commands; whether there was any.
    bool take_search_focus(command::SearchField field)
    {
        return std::erase_if(m_commands, [&](FrameCommand const& command) {
            auto const* held = std::get_if<command::FocusSearchQuery>(&command);
            return held && held->field == field;
        }) > 0;
    }
    // A focus or save command for the document waits.
    bool focus_asked(document::DocumentHandle const& handle) const { return asked<command::FocusDocument>(handle); }
    bool save_asked(document::DocumentHandle const& handle) const { return asked<command::SaveDocument>(handle); }
    // Drops the document's focus commands (another document keeps the focus).
    void drop_focus(document::DocumentHandle const& handle)
    {
        std::erase_if(m_commands, [&](FrameCommand const& command) {
            auto const* focus = std::get_if<command::FocusDocument>(&command);
            return focus && focus->document.lock() == handle;
        });
    }

    std::vector<FrameCommand> const& list() const { return m_commands; }
    bool empty() const { return m_commands.empty(); }
    size_t size() const { return m_commands.size(); }

private:
    template<typename T>
    bool asked(document::DocumentHandle const& handle) const
    {
        return std::any_of(m_commands.begin(), m_commands.end(), [&](FrameCommand const& command) {
            auto const* held = std::get_if<T>(&command);
            return held && held->document.lock() == handle;
        });
    }

    std::vector<FrameCommand> m_commands;
};

}
