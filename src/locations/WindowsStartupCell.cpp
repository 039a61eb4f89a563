// The switch's words in messages, and the set of names.
#include "locations/WindowsStartupCell.h"

#include "locations/RegistryOutcomeText.h"
#include "win/Text.h"

namespace locations {

std::wstring SwitchDescription(const SwitchKey& key, const std::wstring& name)
{
    return L"its Windows startup switch " + win::Quoted(name) + L" in " + key.Text();
}

std::wstring SwitchLeftUnchanged(LSTATUS error)
{
    return L" was left unchanged: " + RegistryOutcomePhrase(RegistryResultOf(error)) + L".";
}

void NameSet::Add(std::wstring_view name)
{
    // The flags reach one past the longest name: a first name of 3 characters makes 4 flags,
    // indexes 0 to 3. Growing keeps the marks already set.
    if (m_lengths.size() <= name.size()) {
        m_lengths.resize(name.size() + 1, false);
    }
    m_lengths[name.size()] = true;
    m_names.insert(win::FoldCase(name));
}

bool NameSet::Has(std::wstring_view name) const
{
    // The size test must come first, since it keeps the index in range.
    return name.size() < m_lengths.size() && m_lengths[name.size()] && m_names.count(win::FoldCase(name)) > 0;
}

} // namespace locations
