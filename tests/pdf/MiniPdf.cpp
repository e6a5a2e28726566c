/*
 * Collects object bodies in order and turns them into a whole PDF only when bytes() runs. An
 * object's number is its place in m_objects plus one, so entries must never be reordered or
 * removed.
 */
#include "MiniPdf.h"

namespace quarvel::test {

MiniPdf::MiniPdf()
{
    m_objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    // Holds number 2 for the page tree's root, which bytes() writes itself; the first object added
    // is therefore number 3.
    m_objects.push_back("");
}

int MiniPdf::add(std::string body)
{
    m_objects.push_back(std::move(body));
    return static_cast<int>(m_objects.size());
}

int MiniPdf::add_stream(std::string const& entries, std::string const& data)
{
    // The length counts the data alone, without the line break before endstream.
    return add("<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
}

int MiniPdf::add_page(std::string const& entries, std::string const& content)
{
    return add_page_drawing(entries, add_stream("", content));
}

int MiniPdf::add_page_drawing(std::string const& entries, int contents)
{
    int page = add("<< /Type /Page /Parent 2 0 R " + entries + " /Contents " + std::to_string(contents) + " 0 R >>");
    m_pages.push_back(page);
    return page;
}

void MiniPdf::set_root(std::string kids, std::string count)
{
    m_root.emplace(std::move(kids), std::move(count));
}

std::string MiniPdf::bytes() const
{
    std::string kids;
    for (int page : m_pages)
        kids += std::to_string(page) + " 0 R ";
    std::string count = std::to_string(m_pages.size());
    // Both values are taken as given, so the count may disagree with the kids.
    if (m_root)
        std::tie(kids, count) = *m_root;
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        offsets.push_back(out.size());
        std::string const& object = i == 1 ? "<< /Type /Pages /Kids [" + kids + "] /Count " + count + " >>" : m_objects[i];
        out += std::to_string(i + 1) + " 0 obj\n" + object + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(m_objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // Each entry must be exactly 20 bytes, as readers seek by index: offset 15, the first
        // object's, becomes 0000000015.
        out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(m_objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}
