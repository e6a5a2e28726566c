/*
 * Compares the existing tokens with the replacement and turns each changed opcode into a caret
 * insertion, a range deletion, or both. The cursors are all looked up in the existing package
 * before anything is edited, so the list depends on its back-to-front order: applied in another
 * order, an earlier change would shift the text that later positions refer to.
 */
#include "comparison/ReplacementEdits.h"

#include "comparison/SequenceMatcher.h"


namespace quarvel::comparison {

namespace {

// Where token `index` starts; past the last token, behind the last character, or at the
// start of a last paragraph without characters (never past a paragraph's end); without any
// paragraph, the start of the body.
cursor::Cursor position_of_token(TokenPackage const& package, uint64_t index)
{
    return package.position_of_token(index).value_or(cursor::Cursor::start_of(cursor::Story::body()));
}

cursor::EditRequest insertion(cursor::Cursor at, std::string text)
{
    return cursor::EditRequest(cursor::EditTarget::caret(std::move(at)), cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, std::move(text) }), true);
}

cursor::EditRequest deletion(cursor::Cursor from, cursor::Cursor to)
{
    return cursor::EditRequest(cursor::EditTarget::range(std::move(from), std::move(to)), cursor::EditOp(cursor::edit::DeleteForward {}), true);
}

}

std::vector<cursor::EditRequest> edits_for_replacement(TokenPackage const& existing, std::span<std::string const> replacement)
{
    std::vector<cursor::EditRequest> requests;
    auto opcodes = SequenceMatcher::opcodes(std::span<std::string const>(existing.tokens), replacement);
    for (auto it = opcodes.rbegin(); it != opcodes.rend(); ++it) {
        Opcode const& opcode = *it;
        if (opcode.tag == OpcodeTag::Equal)
            continue;
        cursor::Cursor start = position_of_token(existing, opcode.i1);
        std::string text;
        for (uint64_t j = opcode.j1; j < opcode.j2; ++j)
            text += replacement[j];
        switch (opcode.tag) {
        case OpcodeTag::Insert:
            requests.push_back(insertion(std::move(start), std::move(text)));
            break;
        case OpcodeTag::Delete:
            requests.push_back(deletion(std::move(start), position_of_token(existing, opcode.i2)));
            break;
        case OpcodeTag::Replace:
            // With existing tokens "a", " ", "b" and replacement "a", " ", "c", the opcode is i
            // 2..3, j 2..3: delete from token 2 to the end position, then insert "c" at token 2.
            // Both requests share `start`, since removing what follows a position does not move
            // it; it is copied here because the insertion still needs it.
            requests.push_back(deletion(start, position_of_token(existing, opcode.i2)));
            requests.push_back(insertion(std::move(start), std::move(text)));
            break;
        case OpcodeTag::Equal:
            break;
        }
    }
    return requests;
}

}
