#include "quarvel/uis/modals/ParagraphDialog.h"

#include "cursor/ModelValues.h"
#include "docx/core/PartReader.h"
#include "quarvel/Application.h"
#include "quarvel/uis/modals/Modal.h"

#include <imgui.h>

namespace quarvel::app {

ParagraphModal ParagraphModal::open(docx::PPr const& paragraph_properties, std::vector<docx::Style> paragraph_styles)
{
    return ParagraphModal {
        .paragraph_properties = cursor::values::clone(paragraph_properties),
        .initial_paragraph_properties = cursor::values::clone(paragraph_properties),
        .paragraph_styles = std::move(paragraph_styles),
    };
}

void paragraph_body(ParagraphModal&, platform::InterfaceFonts const&)
{
    // The tabs' widgets come with the paragraph dialog's own work.
}

void Modal::submit_paragraph(Paragraph& dialog, Application& application)
{
    auto focused = application.document_manager.focused();
    if (!focused)
        return;
    auto written = [](docx::PPr const& properties) { return docx::write_element_to_string(docx::Element::make<docx::PPr>(cursor::values::clone(properties))); };
    if (written(dialog.paragraph_properties) == written(dialog.initial_paragraph_properties))
        return;
    application.editor.queue_operation(*focused, cursor::EditOp(cursor::edit::SetProperties { cursor::PropertyChange::paragraph(cursor::values::clone(dialog.paragraph_properties)) }));
}

}
