// Context, frame buffer, clearing, the state word, errors and queries.
#include "context.h"

namespace vorn {
gl_context state;
}
