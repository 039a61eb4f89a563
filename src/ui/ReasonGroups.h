// The rows a command left alone, grouped by why, for its message: one sentence per reason, in
// the order each reason was first met.
#pragma once

#include "win/Text.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

class ReasonGroups {
public:
    // `label` as the message names the row (quoted by the caller).
    void Add(const std::wstring& reason, std::wstring label)
    {
        auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                  [&reason](const Group& g) { return g.reason == reason; });
        if (group == m_groups.end()) {
            m_groups.push_back({reason, {}});
            group = std::prev(m_groups.end());
        }
        group->labels.push_back(std::move(label));
    }

    // "Left alone, as <reason>: <label>, <label>." each.
    [[nodiscard]] std::vector<std::wstring> Sentences() const
    {
        std::vector<std::wstring> sentences;
        for (const Group& group : m_groups) {
            sentences.push_back(L"Left alone, as " + group.reason + L": " + win::Join(group.labels, L", ") + L".");
        }
        return sentences;
    }

private:
    struct Group {
        std::wstring reason;
        std::vector<std::wstring> labels;
    };
    std::vector<Group> m_groups;
};
