/*
 * Keeps names, pictures and grey values in parallel vectors and lends the module one int pointer
 * per sample.
 */
#include "app/facedb/recogsamples.h"

bool CRecogSamples::Add(const RecogSampleInfo& info, const std::vector<std::uint8_t>& grey)
{
    if (grey.size() != static_cast<size_t>(kSize)) return false;
    m_infos.push_back(info);
    // Each byte widens to an int.
    m_pixels.emplace_back(grey.begin(), grey.end());
    // Dropping the pointer list makes the next GetArrays rebuild it, now including the new sample.
    m_arrays.clear();
    return true;
}

void CRecogSamples::Clear()
{
    m_infos.clear();
    m_pixels.clear();
    m_arrays.clear();
}

int** CRecogSamples::GetArrays()
{
    if (m_arrays.size() != m_pixels.size()) {
        m_arrays.clear();
        for (auto& pixels : m_pixels) m_arrays.push_back(pixels.data());
    }
    return m_arrays.data();
}

const RecogSampleInfo* CRecogSamples::Find(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return &m_infos[static_cast<size_t>(index)];
}
