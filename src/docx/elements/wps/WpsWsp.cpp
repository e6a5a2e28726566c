#include "docx/elements/wps/WpsWsp.h"

#include "docx/core/GenericElement.h"

#include <algorithm>
#include <array>

namespace quarvel::docx {

static constexpr std::array<std::string_view, 9> shape_sequence = {
    "wps:cNvPr", "wps:cNvSpPr", "wps:cNvCnPr", "wps:spPr", "wps:style", "wps:extLst", "wps:txbx", "wps:linkedTxbx", "wps:bodyPr"
};
static constexpr size_t sp_pr_rank = 3;

ChildSequence WpsWsp::sequence()
{
    return shape_sequence;
}

static bool comes_after_sp_pr(Element const& child)
{
    std::string_view name = child.is(Kind::GenericElement) ? std::string_view(child.generic()->name) : kind_xml_name(child.kind());
    auto found = std::find(shape_sequence.begin(), shape_sequence.end(), name);
    return found != shape_sequence.end() && static_cast<size_t>(found - shape_sequence.begin()) > sp_pr_rank;
}

void WpsWsp::read(StartTag const& tag, ElementReader& reader)
{
    read_children_of(tag, reader, Kind::WpsWsp);
    ensure_sp_pr();
}

void WpsWsp::ensure_sp_pr()
{
    if (sp_pr())
        return;
    auto place = std::find_if(children.begin(), children.end(), comes_after_sp_pr);
    children.insert(place, Element::make<WpsSpPr>());
}

}
