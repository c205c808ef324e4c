/*
 * Keeps captured frames as a singly linked first-in first-out list of ImageLst records. The head
 * and tail pointers and the running count, pixel-byte and footprint totals all change together
 * under one mutex. The capture thread gets a record from FrameQueue::NewFrame, fills it and hands
 * it back through AppendFrame. The window thread reads from FrameQueueHead and releases records
 * with DropOldestFrame, which parks up to kMaxSpareRecords of them for NewFrame to reuse.
 */
#include "ImageList.h"

#include "platform/SystemInfo.h"

namespace orbicap {

void ImageLst::Reshape(std::int32_t width, std::int32_t height, bool is16Bit) {
    // Widened to size_t before multiplying: 752 x 480 at 16 bits gives 721,920 bytes.
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (is16Bit ? 2u : 1u);
    // Kept in a local so that the new block comes from the same FrameMemory as the old one.
    const std::shared_ptr<FrameMemory> memory = Data.get_deleter().Memory;
    Data.reset();       // free first so the peak holds one block, not two
    Width = Height = 0; // a failed allocation leaves an empty record, not a stale one
    Data = AllocateFrameBlock(memory, bytes);
    Width = width;
    Height = height;
    Is16Bit = is16Bit;
}

std::unique_ptr<ImageLst> NewFrame(std::int32_t width, std::int32_t height, const std::string& text,
                                   bool is16Bit) {
    auto record = std::make_unique<ImageLst>();
    record->Reshape(width, height, is16Bit);
    record->Overlay = text;
    record->TimeStamp = NowAsDayCount();
    return record;
}

FrameQueue::~FrameQueue() {
    // Dropping parks up to kMaxSpareRecords records as spares, so the spares are cleared only
    // after the list is empty.
    while (head_)
        DropOldestFrame();
    spares_.clear();
}

void FrameQueue::AppendFrame(std::unique_ptr<ImageLst> record) {
    // From here the queue owns the record through this raw pointer, until DropOldestFrame adopts
    // it again.
    ImageLst* raw = record.release();
    raw->Next = nullptr;
    // Sizes are read before locking, so the lock covers only the link and the totals.
    const std::size_t bytes = raw->ByteCount();
    const std::size_t footprint = raw->Footprint();
    std::lock_guard guard(lock_);
    if (tail_)
        tail_->Next = raw;
    else
        head_ = raw;
    tail_ = raw;
    ++length_;
    bytes_ += bytes;
    footprint_ += footprint;
}

std::unique_ptr<ImageLst> FrameQueue::NewFrame(std::int32_t width, std::int32_t height,
                                               const std::string& text, bool is16Bit,
                                               std::int32_t nativeBits) {
    std::unique_ptr<ImageLst> record;
    {
        std::lock_guard guard(lock_);
        if (!spares_.empty()) {
            // Takes the spare dropped most recently, under the lock, since DropOldestFrame pushes
            // spares from the window thread.
            record = std::move(spares_.back());
            spares_.pop_back();
        }
    }
    if (!record) {
        record = std::make_unique<ImageLst>();
        // A null block carrying memory_ in its deleter makes the check below call Reshape, which
        // allocates from memory_.
        record->Data = FrameBlock(nullptr, FrameBlockDeleter{memory_}); // blocks from memory_
    }
    // A spare with the same geometry keeps its block as it is, old contents included.
    if (!record->Data || record->Width != width || record->Height != height ||
        record->Is16Bit != is16Bit)
        record->Reshape(width, height, is16Bit);
    record->Next = nullptr;
    record->Overlay = text;
    record->NativeBits = is16Bit ? nativeBits : 0;
    record->X = record->Y = -1;
    record->TimeStamp = NowAsDayCount();
    return record;
}

void FrameQueue::DropOldestFrame() {
    std::unique_ptr<ImageLst> oldest;
    {
        std::lock_guard guard(lock_);
        if (!head_)
            return;
        oldest.reset(head_);
        head_ = head_->Next;
        if (!head_)
            tail_ = nullptr;
        --length_;
        // Totals go down by the record's current sizes, so a record's geometry must not change
        // while it is queued.
        bytes_ -= oldest->ByteCount();
        footprint_ -= oldest->Footprint();
        if (spares_.size() < kMaxSpareRecords) {
            spares_.push_back(std::move(oldest));
            return;
        }
    }
    // Freed here, outside the lock, so the capture thread never waits on it.
}

ImageLst* FrameQueue::FrameQueueHead() const {
    // The pointer stays usable only while the record is queued, and only the window thread drops
    // records.
    std::lock_guard guard(lock_);
    return head_;
}

ImageLst* FrameQueue::FrameQueueTail() const {
    std::lock_guard guard(lock_);
    return tail_;
}

std::size_t FrameQueue::Length() const {
    std::lock_guard guard(lock_);
    return length_;
}

std::size_t FrameQueue::Bytes() const {
    std::lock_guard guard(lock_);
    return bytes_;
}

std::size_t FrameQueue::Footprint() const {
    std::lock_guard guard(lock_);
    return footprint_;
}

} // namespace orbicap
