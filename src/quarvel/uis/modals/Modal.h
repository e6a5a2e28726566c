#pragma once

#include "docx/elements/section/SectPr.h"
#include "docx/elements/settings/Settings.h"
#include "quarvel/uis/modals/FontDialog.h"
#include "quarvel/uis/modals/ParagraphDialog.h"

#include <cstdint>
#include <vector>
#include <optional>
#include <memory>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace quarvel::document {
class Editor;
}

namespace quarvel::app {
class DocumentManager;
}

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

class MatterDownloads;
class SettingsFile;
struct Frame;
struct ModalTargets;

// The one open dialog, held in WindowFurniture::modal: which dialog it is and every value the user
// edits in it. Nothing reaches a document before OK or Enter, when the kind's submit queues
// the edits on the focused document. Opening a dialog is storing a new Modal, which drops the
// open one.
class Modal {
public:
    struct Hyperlink {
        // The address.
        std::string link;
        // The text shown in the document.
        std::string display;
        // A new hyperlink at the caret, else the one at the caret edited.
        bool insert { true };
        bool close { false };
    };
    using Font = FontModal;
    struct Matter {
        std::string client_id;
        std::string matter_id;
        bool close { false };
    };
    using Paragraph = ParagraphModal;
    struct PageSetup {
        // The caret's section and the document settings, edited, and as they were at opening
        // (OK compares the two to decide what to queue).
        docx::SectPr section;
        docx::SectPr initial_section;
        docx::Settings settings;
        docx::Settings initial_settings;
        bool close { false };
        // 0 Margins, 1 Paper, 2 Layout.
        uint8_t tab { 0 };
        // Several sections: the Apply-to row starts at the caret's section.
        bool several_sections { false };
        // The sections OK changes, as the Apply-to row chose.
        cursor::SectionScope apply_to { cursor::SectionScope::WholeDocument };

        static PageSetup open(docx::SectPr const& section, docx::Settings const& settings, bool several_sections);
    };

    enum class Kind : uint8_t {
        Hyperlink,
        Font,
        Matter,
        Paragraph,
        PageSetup,
    };

    // A dialog of one kind.
    template<typename Value>
        requires(std::is_same_v<Value, Hyperlink> || std::is_same_v<Value, Font> || std::is_same_v<Value, Matter> || std::is_same_v<Value, Paragraph>
            || std::is_same_v<Value, PageSetup>)
    Modal(Value value)
        : m_value(std::move(value))
    {
    }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    template<typename T>
    T* get() { return std::get_if<T>(&m_value); }
    template<typename T>
    T const* get() const { return std::get_if<T>(&m_value); }

    // The kind's close flag.
    bool closing() const;
    void close();

    // The window's fixed frame for the kind.
    std::string_view title_key() const;
    float content_width() const;
    float content_height() const;
    struct Tab {
        uint8_t value;
        std::string_view key;
    };
    std::span<Tab const> tabs() const;
    // The selected tab; none for kinds without tabs.
    uint8_t* tab();

    // The title label of the header row.
    static void title(Modal const&);
    // The window's content: header, tab bar, the kind's contents, footer.
    static void body(Modal&, ModalTargets const&, platform::InterfaceFonts const&);
    // Cancel and OK.
    static void footer(Modal&, ModalTargets const&);
    // Runs the kind's submit (OK and Enter), then sets the close flag.
    static void submit(Modal&, ModalTargets const&);

    // Queue the dialog's edits on the focused document; nothing without one.
    static void submit_hyperlink(Hyperlink&, ModalTargets const&);
    // The dialogs whose OK queues an edit of the focused document work on the documents and
    // the editor alone.
    static void submit_font(Font&, app::DocumentManager const&, document::Editor&);
    static void submit_paragraph(Paragraph&, app::DocumentManager const&, document::Editor&);
    static void submit_page_setup(PageSetup&, app::DocumentManager const&, document::Editor&);
    // Fetches the matter's documents into a folder of its own, opened as the library.
    static void submit_matter(Matter&, ModalTargets const&);

private:
    std::variant<Hyperlink, Font, Matter, Paragraph, PageSetup> m_value;
};

// The frame loop's dialog step, after the panes: Escape closes the open dialog and Enter
// submits it (unless one of the toolkit's popups is open, which takes them first; Command or
// Control held leaves them alone), the dialog's window is drawn centred on the window, and the
// dialog is dropped once its close flag is set, else put back (a dialog opened meanwhile is
// dropped).
void modal_step(ModalTargets const&, Frame&);

// What the open dialog reaches: its own slot, the focused document's edits, and for the
// matter dialog the settings' folder and credentials, the downloads and the failures.
struct ModalTargets {
    // The one open dialog; storing one drops the one open.
    std::optional<Modal>& modal;
    app::DocumentManager& documents;
    document::Editor& editor;
    SettingsFile& settings;
    std::vector<std::string>& errors;
    // Made by the matter dialog's first OK; the pump takes their results.
    std::shared_ptr<MatterDownloads>& matter_downloads;
    // Wakes the window from a worker.
    std::function<void()> const& wake_window;
};

}
