// The attribute stack: blocks of saved byte ranges of the context, restored by
// copying back. glPushAttrib wires GL_ENABLE_BIT to the state word.
#include <cstdlib>
#include <cstring>

#include "context.h"

namespace {

// Also works on a half-built block: calloc left num_attr at 0 and missing arrays null, which free
// ignores. The addr entries point at live state, so only the array holding them is freed.
void release_block(attrib_block *attr)
{
    for (int i = 0; i < attr->num_attr; i++) std::free(attr->data[i]);
    std::free(attr->addr);
    std::free(attr->data);
    std::free(attr->size);
    std::free(attr);
}

int count_bits(uint32_t v)
{
    int n = 0;
    // Each step clears the lowest set bit: 1100 becomes 1000, then 0, giving 2.
    for (; v; v &= v - 1) n++;
    return n;
}

}  // namespace

attrib_block *alloc_attrib_block(int atnum)
{
    if (atnum < 0) return nullptr;
    // Room for at least one entry so that a block for no ranges is not
    // mistaken for an allocation failure.
    size_t n = atnum > 0 ? static_cast<size_t>(atnum) : 1;
    attrib_block *attr = static_cast<attrib_block *>(std::calloc(1, sizeof(attrib_block)));
    if (!attr) return nullptr;
    attr->addr = static_cast<void **>(std::calloc(n, sizeof(void *)));
    attr->data = static_cast<void **>(std::calloc(n, sizeof(void *)));
    attr->size = static_cast<int *>(std::calloc(n, sizeof(int)));
    if (!attr->addr || !attr->data || !attr->size) {
        release_block(attr);
        return nullptr;
    }
    // Stores atnum, not n, so a block made for no ranges refuses every add_attrib.
    attr->capacity = atnum;
    return attr;
}

int add_attrib(attrib_block *attr, void *addr, int size)
{
    if (!attr || !addr || size < 0 || attr->num_attr >= attr->capacity) return -1;
    // malloc(0) may return null, which would look like a failure, so an empty range still gets one
    // byte.
    void *copy = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    if (!copy) return -1;
    std::memcpy(copy, addr, static_cast<size_t>(size));
    // Counted only once the copy exists, so a failed call leaves the block unchanged.
    int i = attr->num_attr++;
    attr->addr[i] = addr;
    attr->data[i] = copy;
    attr->size[i] = size;
    return 0;
}

// The stack owns the block from here on; pop_attrib or release_attrib_stack frees it.
int push_attrib(attrib_block *attr)
{
    if (!attr) return -1;
    attr->next = state.atlist;
    state.atlist = attr;
    return 0;
}

int pop_attrib()
{
    attrib_block *attr = state.atlist;
    if (!attr) return -1;
    state.atlist = attr->next;
    // Ranges are restored in the order added, so where two overlap the later one wins.
    for (int i = 0; i < attr->num_attr; i++) {
        std::memcpy(attr->addr[i], attr->data[i], static_cast<size_t>(attr->size[i]));
    }
    release_block(attr);
    return 0;
}

// Meant for a block that was not pushed: it does not unlink, so freeing a stacked one would leave
// state.atlist or a next pointer dangling.
void free_attrib_block(attrib_block *attr)
{
    if (attr) release_block(attr);
}

void release_attrib_stack()
{
    while (attrib_block *attr = state.atlist) {
        state.atlist = attr->next;
        release_block(attr);
    }
}

void glPushAttrib(GLbitfield mask)
{
    if (gl_reject_in_begin_end()) return;
    attrib_block *attr = alloc_attrib_block(count_bits(mask));
    if (!attr) {
        gl_record_error(GL_STACK_OVERFLOW);
        return;
    }
    if (mask & GL_ENABLE_BIT) add_attrib(attr, &state.s, sizeof(state.s));
    // A mask without GL_ENABLE_BIT still pushes a block, an empty one, so the matching glPopAttrib
    // finds its own entry.
    push_attrib(attr);
}

void glPopAttrib()
{
    if (gl_reject_in_begin_end()) return;
    if (pop_attrib() < 0) {
        gl_record_error(GL_STACK_UNDERFLOW);
        return;
    }
    gl_state_changed();
}
