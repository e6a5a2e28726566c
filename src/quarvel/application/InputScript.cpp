#include "quarvel/application/InputScript.h"

#include <charconv>
#include <utility>

namespace quarvel::app {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<float> number(std::string_view& rest)
{
    rest = trimmed(rest);
    auto end = rest.find(' ');
    auto word = rest.substr(0, end);
    float value = 0;
    auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || stop != word.data() + word.size() || word.empty())
        return std::nullopt;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return value;
}

std::optional<ScriptStep> key_step(std::string_view chord)
{
    ScriptStep step { ScriptStep::Kind::Key };
    while (true) {
        auto plus = chord.find('+');
        // A lone "+" or a chord ending in "++" names the plus key itself.
        if (plus == std::string_view::npos || plus + 1 == chord.size())
            break;
        auto modifier = chord.substr(0, plus);
        if (modifier == "Ctrl")
            step.modifiers = step.modifiers | platform::Modifiers::ctrl() | platform::Modifiers::command();
        else if (modifier == "Shift")
            step.modifiers = step.modifiers | platform::Modifiers::shift();
        else if (modifier == "Alt")
            step.modifiers = step.modifiers | platform::Modifiers::alt();
        else
            return std::nullopt;
        chord.remove_prefix(plus + 1);
    }
    auto key = key_by_name(chord);
    if (!key)
        return std::nullopt;
    step.key = *key;
    return step;
}

std::optional<ScriptStep> read_line(std::string_view line)
{
    auto space = line.find(' ');
    auto verb = line.substr(0, space);
    auto rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    using Kind = ScriptStep::Kind;
    if (verb == "input") {
        auto way = trimmed(rest);
        if (way != "x-server" && way != "router")
            return std::nullopt;
        ScriptStep step { Kind::InputWay };
        step.x_server = way == "x-server";
        return step;
    }
    if (verb == "scroll") {
        auto notches = number(rest);
        auto const held = trimmed(rest);
        if (!notches || *notches != float(int(*notches)) || *notches == 0 || (!held.empty() && held != "Ctrl"))
            return std::nullopt;
        ScriptStep step { Kind::Scroll };
        step.notches = int(*notches);
        if (held == "Ctrl")
            step.modifiers = platform::Modifiers::ctrl() | platform::Modifiers::command();
        return step;
    }
    if (verb == "key")
        return key_step(trimmed(rest));
    if (verb == "text")
        return rest.empty() ? std::nullopt : std::optional(ScriptStep { Kind::Text, {}, {}, std::string(rest) });
    if (verb == "pointer" || verb == "press" || verb == "release" || verb == "click" || verb == "right-click") {
        auto x = number(rest);
        auto y = x ? number(rest) : std::nullopt;
        if (!y || !trimmed(rest).empty())
            return std::nullopt;
        Kind kind = verb == "pointer" ? Kind::Pointer
            : verb == "press"         ? Kind::Press
            : verb == "release"       ? Kind::Release
            : verb == "click"         ? Kind::Click
                                      : Kind::RightClick;
        ScriptStep step { kind };
        step.x = *x;
        step.y = *y;
        return step;
    }
    if (verb == "click-item" || verb == "right-click-item" || verb == "pointer-item") {
        auto name = trimmed(rest);
        Kind const kind = verb == "click-item" ? Kind::ClickItem : verb == "right-click-item" ? Kind::RightClickItem : Kind::PointerItem;
        return name.empty() ? std::nullopt : std::optional(ScriptStep { kind, {}, {}, std::string(name) });
    }
    if (verb == "wait") {
        auto what = trimmed(rest);
        if (what == "laid-out")
            return ScriptStep { Kind::WaitLaidOut };
        if (what == "dialog")
            return ScriptStep { Kind::WaitDialog };
        if (what == "no-dialog")
            return ScriptStep { Kind::WaitNoDialog };
        if (what == "text-field")
            return ScriptStep { Kind::WaitTextField };
        if (what == "page-image")
            return ScriptStep { Kind::WaitPageImage };
        if (what == "assistant-answer")
            return ScriptStep { Kind::WaitAssistantAnswer };
        if (what == "library")
            return ScriptStep { Kind::WaitLibrary };
        if (what == "picture-frame")
            return ScriptStep { Kind::WaitPictureFrame };
        if (what.starts_with("status-pages")) {
            auto limit = what.substr(12);
            ScriptStep step { Kind::WaitStatusPages };
            if (trimmed(limit).empty())
                return step;
            if (!limit.starts_with(' '))
                return std::nullopt;
            auto seconds = number(limit);
            if (!seconds || *seconds <= 0 || !trimmed(limit).empty())
                return std::nullopt;
            step.seconds = *seconds;
            return step;
        }
        if (what.starts_with("page-textures ")) {
            auto rest_of = what.substr(14);
            auto megabytes = number(rest_of);
            if (!megabytes || *megabytes < 0)
                return std::nullopt;
            ScriptStep step { Kind::WaitPageTextures };
            step.number = size_t(*megabytes);
            if (trimmed(rest_of).empty())
                return step;
            auto seconds = number(rest_of);
            if (!seconds || *seconds <= 0 || !trimmed(rest_of).empty())
                return std::nullopt;
            step.seconds = *seconds;
            return step;
        }
        if (what.starts_with("pictures")) {
            auto limit = what.substr(8);
            ScriptStep step { Kind::WaitPictures };
            if (trimmed(limit).empty())
                return step;
            auto seconds = number(limit);
            if (!seconds || *seconds <= 0 || !trimmed(limit).empty())
                return std::nullopt;
            step.seconds = *seconds;
            return step;
        }
        // The waits for a text: the rest of the line.
        std::pair<std::string_view, Kind> const text_waits[] = {
            { "dialog ", Kind::WaitDialog },
            { "message ", Kind::WaitMessage },
            { "find ", Kind::WaitFindCounter },
            { "gone ", Kind::WaitGone },
            { "drawn ", Kind::WaitDrawn },
            { "focused ", Kind::WaitFocused },
            { "file ", Kind::WaitFile },
            { "status ", Kind::WaitStatus },
            { "chat ", Kind::WaitChat },
        };
        for (auto [prefix, kind] : text_waits) {
            if (!what.starts_with(prefix))
                continue;
            auto text = trimmed(what.substr(prefix.size()));
            if (text.empty())
                return std::nullopt;
            return ScriptStep { kind, {}, {}, std::string(text) };
        }
        for (auto [prefix, kind] : { std::pair { std::string_view("hits "), Kind::WaitSearcherHits }, std::pair { std::string_view("errors "), Kind::WaitErrors },
                 std::pair { std::string_view("embedded-fonts "), Kind::WaitEmbeddedFonts }, std::pair { std::string_view("page-textures-over "), Kind::WaitPageTexturesOver } }) {
            if (!what.starts_with(prefix))
                continue;
            auto count_text = what.substr(prefix.size());
            auto count = number(count_text);
            if (!count || *count < 0 || !trimmed(count_text).empty())
                return std::nullopt;
            ScriptStep step { kind };
            step.number = size_t(*count);
            return step;
        }
        return std::nullopt;
    }
    if (verb == "expect-frames") {
        auto count = number(rest);
        auto seconds = count ? number(rest) : std::nullopt;
        if (!seconds || *count < 0 || *seconds <= 0 || !trimmed(rest).empty())
            return std::nullopt;
        ScriptStep step { Kind::ExpectFrames };
        step.number = size_t(*count);
        step.seconds = *seconds;
        return step;
    }
    if (verb == "expect-answers") {
        auto milliseconds = number(rest);
        if (!milliseconds || *milliseconds <= 0 || !trimmed(rest).empty())
            return std::nullopt;
        ScriptStep step { Kind::ExpectAnswers };
        step.seconds = *milliseconds / 1000;
        return step;
    }
    if (verb == "mark" && trimmed(rest).empty())
        return ScriptStep { Kind::Mark };
    if (verb == "screenshot" || verb == "screenshot-whole" || verb == "snapshot") {
        auto path = trimmed(rest);
        auto const kind = verb == "screenshot" ? Kind::Screenshot : verb == "screenshot-whole" ? Kind::ScreenshotWhole : Kind::Snapshot;
        return path.empty() ? std::nullopt : std::optional(ScriptStep { kind, {}, {}, std::string(path) });
    }
    if (verb == "window-size") {
        auto width = number(rest);
        auto height = width ? number(rest) : std::nullopt;
        if (!height || *width < 1 || *height < 1 || *width > 32768 || *height > 32768 || !trimmed(rest).empty())
            return std::nullopt;
        ScriptStep step { Kind::WindowSize };
        step.x = *width;
        step.y = *height;
        return step;
    }
    if (verb == "close" && trimmed(rest).empty())
        return ScriptStep { Kind::Close };
    if (verb == "together" || verb == "rapid") {
        auto items = together_items(rest);
        if (!items)
            return std::nullopt;
        return ScriptStep { verb == "rapid" ? Kind::Rapid : Kind::Together, {}, {}, std::string(trimmed(rest)) };
    }
    return std::nullopt;
}

}

std::optional<std::vector<ScriptStep>> together_items(std::string_view text)
{
    std::vector<ScriptStep> items;
    while (true) {
        auto bar = text.find(" | ");
        auto item = trimmed(text.substr(0, bar));
        auto step = read_line(item);
        if (!step || (step->kind != ScriptStep::Kind::Key && step->kind != ScriptStep::Kind::Text))
            return std::nullopt;
        items.push_back(std::move(*step));
        if (bar == std::string_view::npos)
            break;
        text.remove_prefix(bar + 3);
    }
    return items;
}

bool is_condition_wait(ScriptStep::Kind kind)
{
    using Kind = ScriptStep::Kind;
    switch (kind) {
    case Kind::WaitLaidOut:
    case Kind::WaitDialog:
    case Kind::WaitMessage:
    case Kind::WaitNoDialog:
    case Kind::WaitTextField:
    case Kind::WaitPageImage:
    case Kind::WaitFindCounter:
    case Kind::WaitSearcherHits:
    case Kind::WaitErrors:
    case Kind::WaitAssistantAnswer:
    case Kind::WaitStatus:
    case Kind::WaitStatusPages:
    case Kind::WaitLibrary:
    case Kind::WaitChat:
    case Kind::WaitFile:
    case Kind::WaitFocused:
    case Kind::WaitGone:
    case Kind::WaitDrawn:
    case Kind::WaitEmbeddedFonts:
    case Kind::WaitPageTextures:
    case Kind::WaitPageTexturesOver:
    case Kind::WaitPictures:
    case Kind::WaitPictureFrame:
        return true;
    default:
        return false;
    }
}

std::optional<platform::Key> key_by_name(std::string_view name)
{
#define KEY(key_name, glfw_code, label, x_keysym) \
    if (name == #key_name)              \
        return platform::Key::key_name;
#include "platform/Keys.def"
#undef KEY
    return std::nullopt;
}

stdx::ErrorOr<std::vector<ScriptStep>> parse_input_script(std::string_view text)
{
    std::vector<ScriptStep> steps;
    size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        auto end = text.find('\n');
        auto line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        auto step = read_line(line);
        if (!step)
            return stdx::Report("line " + std::to_string(line_number) + " of the input script does not read: " + std::string(line));
        // Every wait is told only after the window's own frames, so a missing wake-up fails it;
        // a file is the outside world's, which wakes nothing.
        if (is_condition_wait(step->kind) && step->kind != ScriptStep::Kind::WaitFile)
            step->quiet = true;
        steps.push_back(std::move(*step));
    }
    return steps;
}

}
