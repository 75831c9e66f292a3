// The application template: what a product gives the plug-in wrapper and the editor, so that they
// can drive it without knowing it.
#pragma once

#include "ZQ/Core/Value.h"

class ZQ_Win;

class ZQ_API ZQ_Apptpl {
public:
    virtual ~ZQ_Apptpl() = default;

    // Builds the product's objects and sets its parameters; called once, right after construction.
    virtual ZQ_result init() = 0;
    // Shows the product's widgets in the editor's frame window.
    virtual ZQ_result open(ZQ_Win* window) = 0;
    // Takes the widgets out of the window again.
    virtual ZQ_result close() = 0;
    // Deletes the product's objects; called from the wrapper's destructor.
    virtual ZQ_result exit() = 0;

    // Whether the host saves and restores this product as one opaque block rather than parameter by
    // parameter.
    virtual bool chunked() { return false; }
    // The state block: payload points to the data, length is its size in bytes.
    virtual ZQ_value getChunk() { return ZQ_EMPTY; }
    // Restores a state block (payload: the data, kind empty, length: its size in bytes).
    virtual void setChunk(ZQ_value) {}
};
