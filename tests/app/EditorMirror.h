// What an editor on screen must show: the product's own application, headless, in a window that paints
// into a picture and takes the same mouse operations.
#pragma once

#include "ZQ/Win/Win.h"
#include "qorv/app/Application.h"
#include "qorv/app/EditorLayout.h"

class EditorMirror : public ZQ_Win {
public:
    EditorMirror() : ZQ_Win(qorv::layout::kWidth, qorv::layout::kHeight) {
        screen.create(width, height);
        application.init();
        application.open(this);
        repaint({0, 0, width, height});
    }
    ~EditorMirror() override {
        application.close();
        application.exit();
    }
    void repaint(const ZQ_Rect& rect) override { paint(rect.intersect({0, 0, width, height}), screen); }

    ZQ_Application application;
    ZQ_Pic<ZQ_Pix_A32> screen;
};
