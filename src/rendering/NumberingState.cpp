/*
 * Turns a paragraph's numbering properties into a finished list label. First next_label_numbers
 * moves the counters and copies their values out; label_text_of then puts the values into the
 * level's text, and label_style gives that text its look. Counters belong to the abstract
 * definition and are shared by its instances, while start overrides are tracked for each instance.
 * Paragraphs must come in document order, with restart between stories, but text and style need
 * only the copied numbers and can be made later.
 */
#include "rendering/NumberingState.h"

#include "docx/parts/LetterNumber.h"
#include "docx/style/PropertyInheritance.h"
#include "docx/style/Roman.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/LvlOverride.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/numbering/NumPr.h"
#include "rendering/RecordValues.h"
#include "rendering/text/FontChoice.h"
#include "rendering/text/SymbolEncoding.h"

namespace quarvel::rendering {

namespace {

std::string lower_ascii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void replace_all(std::string& text, std::string_view placeholder, std::string_view replacement)
{
    size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), replacement);
        // Searching goes on behind the text put in, so a replacement is not scanned again.
        at += replacement.size();
    }
}

// A start value as the counters hold it; a negative one counts from 0.
uint64_t counter_value(int64_t value)
{
    return value < 0 ? 0 : static_cast<uint64_t>(value);
}

// The run properties of a label: a copy of the level's, or none.
docx::Element label_run_properties(docx::Lvl const& level)
{
    // With several run property children the last one counts. It is cloned because label_style
    // merges more into it, and the document must stay as it is.
    docx::Element const* found = nullptr;
    for (auto const& child : level.children) {
        if (child.is(docx::Kind::RPr))
            found = &child;
    }
    return found ? found->clone() : docx::Element::make<docx::RPr>();
}

}

uint8_t label_alignment(docx::ST_Jc justification)
{
    switch (justification) {
    case docx::ST_Jc::Center:
        return static_cast<uint8_t>(LabelAlignment::Centre);
    case docx::ST_Jc::Right:
    case docx::ST_Jc::End:
        return static_cast<uint8_t>(LabelAlignment::End);
    default:
        return static_cast<uint8_t>(LabelAlignment::Start);
    }
}

// Falls back to the plain decimal number with no format, with a format not handled here, and where
// Roman or letter formatting gives nothing. DecimalZero turns 7 into 07 and leaves 10 alone, and
// None gives an empty text.
std::string format_list_number(uint64_t number, std::optional<docx::ST_NumberFormat> format)
{
    using docx::ST_NumberFormat;
    std::string decimal = std::to_string(number);
    if (!format)
        return decimal;
    switch (*format) {
    case ST_NumberFormat::UpperRoman:
        return docx::format_roman(number).value_or(decimal);
    case ST_NumberFormat::LowerRoman:
        if (auto roman = docx::format_roman(number))
            return lower_ascii(std::move(*roman));
        return decimal;
    case ST_NumberFormat::UpperLetter:
    case ST_NumberFormat::LowerLetter: {
        auto letters = docx::format_letter_number(number, *format == ST_NumberFormat::UpperLetter ? docx::LetterCase::Upper : docx::LetterCase::Lower);
        return letters.empty() ? decimal : letters;
    }
    case ST_NumberFormat::DecimalZero:
        return number < 10 ? decimal.insert(0, 1, '0') : decimal;
    case ST_NumberFormat::None:
        return {};
    case ST_NumberFormat::NumberInDash:
        return decimal.insert(0, "- ").append(" -");
    default:
        return decimal;
    }
}

// Definitions start with fresh counters and instances with cleared override flags. Of two
// instances with one id the first is kept. Only its address is stored, so the document must
// outlive the state.
NumberingState::NumberingState(docx::Docx const& document, FontChooser& fonts)
    : m_styles(document.styles)
    , m_numbering(document.numbering, m_styles)
    , m_fonts(fonts)
{
    document.numbering.for_each_abstract_num([&](docx::AbstractNum const& definition) {
        m_counters[definition.id()] = Counters {};
    });
    document.numbering.for_each_num([&](docx::Num const& instance) {
        m_overridden[instance.id()] = {};
        m_instances.try_emplace(instance.id(), &instance);
    });
}

std::optional<RunStyle> NumberingState::label(docx::PPr const& properties)
{
    auto text = next_label_text(properties);
    if (!text)
        return std::nullopt;
    return label_style(std::move(*text), properties, m_fonts);
}

std::optional<NumberingState::LabelText> NumberingState::next_label_text(docx::PPr const& properties)
{
    auto numbers = next_label_numbers(properties);
    return numbers ? label_text_of(*numbers) : std::nullopt;
}

// A reference that is missing, is 0, or leads to no known level or definition returns before a
// counter changes. After that the counter stays moved even when no label comes out, as for a level
// without text.
std::optional<NumberingState::LabelNumbers> NumberingState::next_label_numbers(docx::PPr const& properties)
{
    docx::NumPr const* reference = properties.num_pr();
    auto num_id = reference ? reference->num_id() : std::nullopt;
    if (!num_id || *num_id == 0)
        return std::nullopt;
    auto level = m_numbering.paragraph_level(properties);
    if (!level)
        return std::nullopt;
    auto instance = m_instances.find(*num_id);
    auto abstract_id = instance == m_instances.end() ? std::nullopt : instance->second->abstract_num_id();
    if (!abstract_id)
        return std::nullopt;
    auto counters = m_counters.find(*abstract_id);
    if (counters == m_counters.end() || level->index >= level_count)
        return std::nullopt;

    // Numbering a level restarts the deeper ones, each as its w:lvlRestart asks.
    auto& values = counters->second.values;
    // The count goes up before label_numbers applies the start values: with a start of 5 the first
    // item goes from 0 to 1 and then to 5, and the next to 6.
    values[level->index] += 1;
    for (size_t deeper = level->index + 1; deeper < level_count; ++deeper) {
        if (values[deeper] != 0 && restarts_after(*num_id, deeper, level->index))
            values[deeper] = 0;
    }
    auto numbers = label_numbers(*abstract_id, *num_id, level->index);
    if (numbers)
        numbers->look = level->lvl;
    return numbers;
}

// Reads no counters and takes the font chooser as an argument, so NumberingPass::relabel can style
// labels after the counting, with a chooser for each thread.
RunStyle NumberingState::label_style(LabelText label, docx::PPr const& properties, FontChooser& fonts) const
{
    docx::Lvl const& level = *label.level;
    docx::Element run_properties = label_run_properties(level);
    auto& merged = *run_properties.as<docx::RPr>();
    if (auto const* mark = properties.r_pr())
        docx::inherit_run_properties(merged, *mark);
    if (auto const* defaults = m_styles.default_run_properties())
        docx::inherit_run_properties(merged, *defaults);

    RunStyle style = RunStyle::plain(std::move(label.text), fonts.points_per_unit());
    style.apply_run_properties(&merged, fonts);
    // Has to follow the run properties, since the font family they give decides whether the text
    // is mapped.
    if (auto const font = symbol_font_of(style.font_family); font != SymbolFont::None)
        style.text = map_symbol_font_text(font, style.text);
    style.color = reference_color;
    style.glyph_kind = static_cast<uint8_t>(GlyphKind::ListLabel);
    style.label_alignment = label_alignment(level.justification());
    return style;
}

// The flags are cleared along with the values, or a later story could miss its start overrides.
// m_level_starts is kept, as it depends on the document alone.
void NumberingState::restart()
{
    for (auto& [id, counters] : m_counters)
        counters = Counters {};
    for (auto& [id, overridden] : m_overridden)
        overridden = {};
}

// Here level counts from 0 and the restart value from 1. For index 2, a value of 1 restarts it
// after index 0 (0 < 1) but not after index 1; with no value, either restarts it.
bool NumberingState::restarts_after(uint64_t num_id, uint64_t level, uint64_t numbered) const
{
    auto definition = m_numbering.level(num_id, static_cast<int64_t>(level));
    auto restart = definition ? definition->lvl->restart() : std::nullopt;
    // A restart level of 0 never restarts; one that is not above this level (counted from 1)
    // is ignored, as is a negative one.
    if (!restart || *restart < 0 || static_cast<uint64_t>(*restart) > level)
        return true;
    return *restart != 0 && numbered < static_cast<uint64_t>(*restart);
}

std::optional<std::string> NumberingState::label_text(uint64_t abstract_id, uint64_t num_id, uint64_t level)
{
    auto numbers = label_numbers(abstract_id, num_id, level);
    if (!numbers)
        return std::nullopt;
    auto text = label_text_of(*numbers);
    if (!text)
        return std::nullopt;
    return std::move(text->text);
}

// Brings the counters from the first level down to this one up to their starts, then copies them
// out. Levels not numbered yet take their start too: a first item at index 1, with starts of 1,
// gets the values 1 and 1.
std::optional<NumberingState::LabelNumbers> NumberingState::label_numbers(uint64_t abstract_id, uint64_t num_id, uint64_t level)
{
    if (level >= level_count)
        return std::nullopt;
    auto definition = m_numbering.level(num_id, static_cast<int64_t>(level));
    if (!definition || !definition->lvl->lvl_text())
        return std::nullopt;

    LabelNumbers numbers;
    numbers.level = static_cast<uint8_t>(level);
    auto& counters = m_counters[abstract_id];
    auto& overridden = m_overridden[num_id];
    for (uint64_t i = 0; i <= level; ++i) {
        LevelStarts const& starts = level_starts(num_id, i);
        if (!starts.lvl)
            return std::nullopt;
        if (auto start = starts.start) {
            uint64_t value = counter_value(*start);
            // The flag lets the first use take a start below the counter: with a start of 0 the
            // counter has gone to 1 and is set back to 0. Later uses only raise it.
            if (!counters.started[i] || counters.values[i] < value) {
                counters.started[i] = true;
                counters.values[i] = value;
            }
        }
        if (auto start = starts.start_override) {
            uint64_t value = counter_value(*start);
            // If one instance left the shared counter at 3, the first item of another with an
            // override of 1 makes it 4, then 1; its next item gets 2.
            if (!overridden[i] || counters.values[i] < value) {
                overridden[i] = true;
                counters.values[i] = value;
            }
        }
        numbers.values[i] = counters.values[i];
        numbers.levels[i] = starts.lvl;
    }
    return numbers;
}

NumberingState::LevelStarts const& NumberingState::level_starts(uint64_t num_id, uint64_t level)
{
    LevelStarts& starts = m_level_starts[num_id][level];
    if (starts.known)
        return starts;
    // Set before the lookup, so a level without a definition is remembered too and not searched
    // for again.
    starts.known = true;
    auto definition = m_numbering.level(num_id, static_cast<int64_t>(level));
    if (!definition)
        return starts;
    starts.lvl = definition->lvl;
    starts.start = definition->lvl->start();
    auto instance = m_instances.find(num_id);
    docx::Num const* own = instance == m_instances.end() ? nullptr : instance->second;
    docx::LvlOverride const* override = own ? own->lvl_override(level) : nullptr;
    starts.start_override = override ? override->start_override() : std::nullopt;
    return starts;
}

std::optional<NumberingState::LabelText> NumberingState::label_text_of(LabelNumbers const& numbers)
{
    uint64_t const level = numbers.level;
    docx::Lvl const* definition = level < level_count ? numbers.levels[level] : nullptr;
    if (!definition)
        return std::nullopt;
    auto level_text = values::level_text(*definition);
    if (!level_text)
        return std::nullopt;
    std::string text = std::move(*level_text);
    bool const legal = definition->is_legal();
    for (uint64_t i = 0; i <= level; ++i) {
        auto format = legal && i != level ? std::nullopt : numbers.levels[i]->number_format();
        // Index 0 stands for %1 and index 1 for %2: a level text of %1.%2 with decimal values 2
        // and 3 becomes 2.3.
        char const placeholder[2] = { '%', static_cast<char>('1' + i) };
        replace_all(text, std::string_view(placeholder, 2), format_list_number(numbers.values[i], format));
    }
    switch (definition->suffix()) {
    case docx::ST_LevelSuffix::Tab:
        text.push_back('\t');
        break;
    case docx::ST_LevelSuffix::Space:
        text.push_back(' ');
        break;
    case docx::ST_LevelSuffix::Nothing:
        break;
    }
    // The level resolved for the paragraph gives the look if there is one, else the definition, so
    // label_style can follow the pointer without a check.
    return LabelText { std::move(text), numbers.look ? numbers.look : definition };
}

}
