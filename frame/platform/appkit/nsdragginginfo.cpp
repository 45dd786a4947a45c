/*
 * Passes each drag to one process-wide runner and reports the outcome to the request's source, if
 * it has one, before returning it.
 */
#include "appkit/nsdragginginfo.h"

namespace {
NSDragSessionRunner currentRunner = nullptr;
}

// Returns the runner it replaces, so a caller can put it back.
NSDragSessionRunner NSSetDragSessionRunner(NSDragSessionRunner runner) {
    NSDragSessionRunner old = currentRunner;
    currentRunner = runner;
    return old;
}

NSDragOperation NSRunDragSession(const NSDragSessionRequest& request) {
    NSDragOperation operation = currentRunner ? currentRunner(request) : NSDragOperationNone;
    if (request.source)
        request.source->draggedImageEndedAt(request.image, request.at, operation);
    return operation;
}
