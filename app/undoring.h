// Eight undo steps and a cursor. Slots below the cursor hold older pictures,
// slots at and above it pictures that redo brings back. Undo and redo exchange
// the current picture with a slot, so walking back and forth never copies.
#pragma once

#include <array>
#include <memory>
#include <utility>

template <class Picture>
class CUndoRing {
public:
    static constexpr int kSlots = 8;

    // Takes an undo step: copy(current) must return a full copy or null. The
    // redo chain is dropped even when no copy can be made (current null or the
    // copy fails); the cursor only advances when the copy is stored.
    template <class CopyFn>
    bool Submit(const Picture* current, CopyFn copy)
    {
        if (m_level >= kSlots) {
            for (int i = 0; i + 1 < kSlots; ++i) m_slots[i] = std::move(m_slots[i + 1]);
            m_slots[kSlots - 1].reset();
            m_level = kSlots - 1;
        }
        for (int i = m_level; i < kSlots; ++i) m_slots[i].reset();
        if (!current) return false;
        std::unique_ptr<Picture> saved = copy(*current);
        if (!saved) return false;
        m_slots[m_level++] = std::move(saved);
        return true;
    }

    bool CanUndo() const { return m_level > 0; }
    bool CanRedo() const { return m_level < kSlots && m_slots[m_level] != nullptr; }

    bool Undo(std::unique_ptr<Picture>& current)
    {
        if (!CanUndo()) return false;
        --m_level;
        std::swap(current, m_slots[m_level]);
        return true;
    }

    bool Redo(std::unique_ptr<Picture>& current)
    {
        if (!CanRedo()) return false;
        std::swap(current, m_slots[m_level]);
        ++m_level;
        return true;
    }

    int Level() const { return m_level; }
    const Picture* Slot(int i) const { return m_slots.at(i).get(); }

private:
    std::array<std::unique_ptr<Picture>, kSlots> m_slots;
    int m_level = 0;
};
