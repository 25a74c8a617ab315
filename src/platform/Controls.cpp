/*
 * Wraps Qt widgets as the program's controls. Each control builds its widget on the parent
 * control's widget, or on the window's content area when it has no parent, and places it by a rect
 * in the same coordinates as the parent's Left and Top. User input comes back through
 * std::function handlers, run by way of the owning Window's Dispatch. Style setters store a value
 * and call Restyle, which applies the whole style again. Timer wraps a QTimer, and its mode
 * decides whether it fires once, repeats or stays silent.
 */
#include "platform/Controls.h"

#include <sys/stat.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include "platform/QtGraphics.h"
#include "platform/QtInternal.h"
#include "platform/Window.h"

namespace tk {

// ---- Control ---------------------------------------------------------------

Control::Control(Window& owner, String name, Control* parent, Rect r)
    : owner_(owner), name_(std::move(name)), parent_(parent), rect_(r) {}

Control::~Control() = default;

// The rect is turned into the parent's own coordinates. For example, a parent at Left 100 and a
// control at rect left 120 put the widget at x 20. setVisible(true) is needed because Qt leaves a
// child that is added to an already shown parent hidden.
void Control::Attach(QWidget* w) {
    widget_ = w;
    const Int32 px = parent_ ? parent_->Left() : 0;
    const Int32 py = parent_ ? parent_->Top() : 0;
    w->setGeometry(rect_.left - px, rect_.top - py, rect_.width, rect_.height);
    w->setVisible(true);
}

// An unset handler is skipped. A set one runs through the owner's Dispatch, never directly.
void Control::Fire(const std::function<void()>& fn) {
    if (fn) owner_.Dispatch(fn);
}

// isHidden reads only this widget's own flag, so a control inside a hidden window still counts as
// visible. With no widget the answer is false.
bool Control::Visible() const { return widget_ && !widget_->isHidden(); }
void Control::Visible(bool v) {
    if (widget_) widget_->setVisible(v);
}
bool Control::Enabled() const { return widget_ && widget_->isEnabled(); }
void Control::Enabled(bool e) {
    if (widget_) widget_->setEnabled(e);
}

// With eraseBackground false the widget is marked opaque, so CanvasWidget::paintEvent skips its
// background fill. repaint paints at once, unlike update.
void Control::Refresh(bool eraseBackground) {
    if (!widget_) return;
    widget_->setAttribute(Qt::WA_OpaquePaintEvent, !eraseBackground);
    widget_->repaint();
}

void Control::MouseCursor(Cursor c) {
    cursor_ = c;
    if (widget_)
        widget_->setCursor(c == Cursor::FingerPointer ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

namespace {
// Controls with no parent control go on the window's content widget.
QWidget* ParentWidget(Window& owner, Control* parent) {
    return parent ? parent->Widget() : owner.Content();
}
}  // namespace

// ---- Canvas ----------------------------------------------------------------

class CanvasWidget : public QWidget {
public:
    CanvasWidget(Canvas& c, QWidget* parent) : QWidget(parent), c_(c) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Painting goes in layers: the owner's back colour unless Refresh marked the widget opaque,
    // then the backdrop picture at the top-left, then the Paint handler drawing over both through
    // a PainterGraphics that wraps this event's painter.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!testAttribute(Qt::WA_OpaquePaintEvent))
            p.fillRect(rect(), QC(c_.Owner().BackColor()));
        if (c_.backdrop_) p.drawImage(QPoint(0, 0), c_.backdrop_.data()->image);
        if (c_.Paint) {
            PainterGraphics g(&p, width(), height());
            c_.Owner().Dispatch([&] { c_.Paint(g); });
        }
    }
    void mousePressEvent(QMouseEvent* ev) override { Press(*ev, false); }
    // Qt sends the second press of a double-click (by the style hints'
    // interval and distance) as this event alone, in place of a press.
    void mouseDoubleClickEvent(QMouseEvent* ev) override { Press(*ev, true); }

private:
    // Only left-button presses with a MouseDown handler count. doubleClickPress_ is set before the
    // handler runs, so the handler can tell a plain press from the second press of a double-click.
    void Press(const QMouseEvent& ev, bool doubleClick) {
        if (ev.button() != Qt::LeftButton || !c_.MouseDown) return;
        c_.doubleClickPress_ = doubleClick;
        const QPoint pos = ev.position().toPoint();
        c_.Owner().Dispatch([&] { c_.MouseDown(pos.x(), pos.y()); });
    }

    Canvas& c_;
};

Canvas::Canvas(Window& owner, String name, Control* parent, Rect r)
    : Control(owner, std::move(name), parent, r) {
    Attach(new CanvasWidget(*this, ParentWidget(owner, parent)));
}

// update only schedules a repaint, which the backdrop then joins in the next paintEvent.
void Canvas::Backdrop(const Picture& p) {
    backdrop_ = p;
    if (Widget()) Widget()->update();
}

// ---- StaticText --------------------------------------------------------------

class LabelWidget : public QLabel {
public:
    LabelWidget(StaticText& t, QWidget* parent) : QLabel(parent), t_(t) {
        // Plain text means markup in a caption shows as typed instead of being rendered.
        setTextFormat(Qt::PlainText);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void enterEvent(QEnterEvent*) override { Fire(t_.MouseEnter); }
    void leaveEvent(QEvent*) override { Fire(t_.MouseExit); }
    // tracking_ is cleared first, so a release can only fire MouseUp after a press that asked for
    // it. An ignored press passes on to the parent widget.
    void mousePressEvent(QMouseEvent* ev) override {
        tracking_ = false;
        if (ev->button() != Qt::LeftButton || !t_.MouseDown) {
            ev->ignore();
            return;
        }
        const QPoint pos = ev->position().toPoint();
        bool wantUp = false;
        // wantUp is read right after Dispatch, so the handler's answer only counts when Dispatch
        // runs it before returning.
        t_.Owner().Dispatch([&] { wantUp = t_.MouseDown(pos.x(), pos.y()); });
        tracking_ = wantUp;
    }
    // A release is reported only for the left button and only when the press handler returned
    // true.
    void mouseReleaseEvent(QMouseEvent* ev) override {
        if (!tracking_ || ev->button() != Qt::LeftButton) return;
        tracking_ = false;
        const QPoint pos = ev->position().toPoint();
        if (t_.MouseUp) t_.Owner().Dispatch([&] { t_.MouseUp(pos.x(), pos.y()); });
    }

private:
    void Fire(const std::function<void()>& fn) {
        if (fn) t_.Owner().Dispatch(fn);
    }
    StaticText& t_;
    bool tracking_ = false;
};

StaticText::StaticText(Window& owner, String name, Control* parent, Rect r)
    : Control(owner, std::move(name), parent, r) {
    Attach(new LabelWidget(*this, ParentWidget(owner, parent)));
    Restyle();
}

void StaticText::Text(const String& t) { static_cast<QLabel*>(Widget())->setText(Q(t)); }
String StaticText::Text() const { return S(static_cast<QLabel*>(Widget())->text()); }
void StaticText::TextColor(Color c) {
    color_ = c;
    Restyle();
}
void StaticText::TextFont(const String& f) {
    style_.font = f;
    Restyle();
}
void StaticText::TextSize(Int32 s) {
    style_.size = s;
    Restyle();
}
void StaticText::Bold(bool b) {
    style_.bold = b;
    Restyle();
}
void StaticText::Italic(bool i) {
    style_.italic = i;
    Restyle();
}
void StaticText::Underline(bool u) {
    style_.underline = u;
    Restyle();
}
void StaticText::TextAlign(Int32 a) {
    align_ = a;
    Restyle();
}
void StaticText::Multiline(bool m) {
    multiline_ = m;
    Restyle();
}

// The whole style is applied again on every change. TextAlign 1 centres, 2 right-aligns and any
// other value left-aligns, always from the top. Multiline turns word wrap on.
void StaticText::Restyle() {
    auto* label = static_cast<QLabel*>(Widget());
    label->setFont(MakeFont(style_.font, style_.size, style_.bold, style_.italic, style_.underline));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QC(color_));
    label->setPalette(pal);
    const Qt::Alignment h = align_ == 1 ? Qt::AlignHCenter : align_ == 2 ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(h | Qt::AlignTop);
    label->setWordWrap(multiline_);
}

// ---- EditField ---------------------------------------------------------------

class FieldWidget : public QLineEdit {
public:
    FieldWidget(EditField& f, QWidget* parent) : QLineEdit(parent), f_(f) {
        // textChanged also fires when the program sets the text, not only when the user types.
        QObject::connect(this, &QLineEdit::textChanged, this, [this] {
            if (f_.TextChange) f_.Owner().Dispatch(f_.TextChange);
        });
    }

protected:
    // When the handler returns true, or closes the window while it runs, the key never reaches
    // QLineEdit. A key with no text and no mapping never calls KeyDown.
    void keyPressEvent(QKeyEvent* ev) override {
        const String key = KeyText(ev);
        if (f_.KeyDown && !key.empty()) {
            bool swallow = false;
            f_.Owner().Dispatch([&] { swallow = f_.KeyDown(key); });
            if (swallow || f_.Owner().IsClosed()) return;
        }
        QLineEdit::keyPressEvent(ev);
    }

private:
    // Editing and arrow keys become single control characters. Keypad Enter gives 3 and Return
    // gives 13, so the two can be told apart. Every other key gives the event's own text, which
    // may be empty.
    static String KeyText(const QKeyEvent* ev) {
        switch (ev->key()) {
            case Qt::Key_Backspace: return Chr(8);
            case Qt::Key_Delete: return Chr(127);
            case Qt::Key_Return: return Chr(13);
            case Qt::Key_Enter: return Chr(3);
            case Qt::Key_Tab: return Chr(9);
            case Qt::Key_Escape: return Chr(27);
            case Qt::Key_Left: return Chr(28);
            case Qt::Key_Right: return Chr(29);
            case Qt::Key_Up: return Chr(30);
            case Qt::Key_Down: return Chr(31);
            default: return S(ev->text());
        }
    }
    EditField& f_;
};

EditField::EditField(Window& owner, String name, Control* parent, Rect r)
    : Control(owner, std::move(name), parent, r) {
    Attach(new FieldWidget(*this, ParentWidget(owner, parent)));
    Restyle();
}

void EditField::Text(const String& t) { static_cast<QLineEdit*>(Widget())->setText(Q(t)); }
String EditField::Text() const { return S(static_cast<QLineEdit*>(Widget())->text()); }
// Zero or a negative limit sets 32767, QLineEdit's default maximum.
void EditField::LimitText(Int32 n) {
    static_cast<QLineEdit*>(Widget())->setMaxLength(n > 0 ? n : 32767);
}
// Focus is not moved to a hidden or disabled field.
void EditField::SetFocus() {
    QWidget* w = Widget();
    if (w->isHidden() || !w->isEnabled()) return;
    w->setFocus(Qt::OtherFocusReason);
}
// This checks the window's focus widget, so it can be true while the window itself is inactive.
bool EditField::HasFocus() const {
    const QWidget* w = Widget();
    return w->window()->focusWidget() == w;
}
void EditField::TextFont(const String& f) {
    style_.font = f;
    Restyle();
}
void EditField::TextSize(Int32 s) {
    style_.size = s;
    Restyle();
}
void EditField::TextColor(Color c) {
    color_ = c;
    Restyle();
}
void EditField::BackColor(Color c) {
    back_ = c;
    Restyle();
}
// This scale differs from StaticText's: 1 and 2 both centre, 3 right-aligns, and anything else
// left-aligns.
void EditField::Alignment(Int32 a) {
    auto* e = static_cast<QLineEdit*>(Widget());
    e->setAlignment(a == 1 || a == 2 ? Qt::AlignHCenter : a == 3 ? Qt::AlignRight : Qt::AlignLeft);
}
void EditField::Border(bool b) { static_cast<QLineEdit*>(Widget())->setFrame(b); }

void EditField::Restyle() {
    auto* e = static_cast<QLineEdit*>(Widget());
    e->setFont(MakeFont(style_.font, style_.size, style_.bold, style_.italic, style_.underline));
    // Only a field whose colours differ from the default gets a palette of
    // its own (see the window's content area).
    QPalette pal = QApplication::palette(e);
    if (pal.color(QPalette::Text) != QC(color_) || pal.color(QPalette::Base) != QC(back_)) {
        pal.setColor(QPalette::Text, QC(color_));
        pal.setColor(QPalette::Base, QC(back_));
        e->setPalette(pal);
    } else {
        // An empty palette puts the field back on the application's palette, so later changes to
        // the default reach it.
        e->setPalette(QPalette());
    }
    // Zero margins keep the text at the field's edge whatever the style adds.
    e->setTextMargins(0, 0, 0, 0);
}

// ---- PushButton ----------------------------------------------------------------

PushButton::PushButton(Window& owner, String name, Control* parent, Rect r)
    : Control(owner, std::move(name), parent, r) {
    auto* b = new QPushButton(ParentWidget(owner, parent));
    // Buttons never take the keyboard focus from the answer fields.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] { Fire(Action); });
    Attach(b);
    Restyle();
}

void PushButton::Caption(const String& c) { static_cast<QPushButton*>(Widget())->setText(Q(c)); }
String PushButton::Caption() const { return S(static_cast<QPushButton*>(Widget())->text()); }
// The owner is told only when the button goes from not default to default, so repeated calls with
// true register it once.
void PushButton::Default(bool d) {
    if (d && !default_) Owner().RegisterDefault(this);
    default_ = d;
    static_cast<QPushButton*>(Widget())->setDefault(d);
}
void PushButton::TextFont(const String& f) {
    style_.font = f;
    Restyle();
}
void PushButton::TextSize(Int32 s) {
    style_.size = s;
    Restyle();
}
void PushButton::Bold(bool b) {
    style_.bold = b;
    Restyle();
}
// click emits clicked, which runs Action through Fire exactly as a real click would. A hidden or
// disabled button ignores Push.
void PushButton::Push() {
    if (Enabled() && Visible()) static_cast<QPushButton*>(Widget())->click();
}
void PushButton::Restyle() {
    Widget()->setFont(MakeFont(style_.font, style_.size, style_.bold, style_.italic, style_.underline));
}

// ---- Placard, Separator, Line ----------------------------------------------------

namespace {
// Paints its own panel colour, for the same reason as a window's content.
class PlacardWidget : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* ev) override {
        {
            QPainter p(this);
            p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
        }
        QFrame::paintEvent(ev);
    }
};
}  // namespace

Placard::Placard(Window& owner, String name, Control* parent, Rect r)
    : Control(owner, std::move(name), parent, r) {
    auto* f = new PlacardWidget(ParentWidget(owner, parent));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    Attach(f);
}

Separator::Separator(Window& owner, String name, Control* parent, Rect r)
    : Control(owner, std::move(name), parent, r) {
    auto* f = new QFrame(ParentWidget(owner, parent));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    Attach(f);
}

class LineWidget : public QWidget {
public:
    LineWidget(Line& l, QWidget* parent) : QWidget(parent), l_(l) {
        // The line's widget is a box around the line. Letting mouse events through keeps that box
        // from taking clicks meant for what lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // The end points are kept in owner coordinates, so the parent's offset and this widget's own
    // position are taken off. For x1 50, x2 150, width 3 and a parent at Left 10, Place puts the
    // widget at 38, and 50 - 10 - 38 draws the line from 2, just inside the pad.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QC(l_.color_), l_.width_, Qt::SolidLine, Qt::FlatCap));
        const QPoint o = geometry().topLeft();
        const Int32 px = l_.ParentControl() ? l_.ParentControl()->Left() : 0;
        const Int32 py = l_.ParentControl() ? l_.ParentControl()->Top() : 0;
        p.drawLine(QPointF(l_.x1_ - px - o.x(), l_.y1_ - py - o.y()),
                   QPointF(l_.x2_ - px - o.x(), l_.y2_ - py - o.y()));
    }

private:
    Line& l_;
};

Line::Line(Window& owner, String name, Control* parent, Rect r)
    : Control(owner, std::move(name), parent, r) {
    Attach(new LineWidget(*this, ParentWidget(owner, parent)));
}

void Line::Points(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
    x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
    Place();
}
void Line::BorderWidth(Int32 w) {
    width_ = w;
    Place();
}
void Line::LineColor(Color c) {
    color_ = c;
    if (Widget()) Widget()->update();
}
// The box spans both end points plus a pad of width/2 + 1 on every side, so a thick pen is not
// clipped. Width 3 gives a pad of 2. FlatCap ends the strokes at the points themselves.
void Line::Place() {
    const Int32 px = ParentControl() ? ParentControl()->Left() : 0;
    const Int32 py = ParentControl() ? ParentControl()->Top() : 0;
    const Int32 pad = width_ / 2 + 1;
    const Int32 left = std::min(x1_, x2_) - pad, top = std::min(y1_, y2_) - pad;
    const Int32 right = std::max(x1_, x2_) + pad, bottom = std::max(y1_, y2_) + pad;
    Widget()->setGeometry(left - px, top - py, right - left, bottom - top);
    Widget()->update();
}

// ---- HTMLViewer ------------------------------------------------------------------

class ViewerWidget : public QTextBrowser {
public:
    ViewerWidget(HTMLViewer& v, QWidget* parent) : QTextBrowser(parent), v_(v) {
        // The browser follows no link by itself. Every click goes through anchorClicked to
        // Navigate, where the handler can refuse it.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        QObject::connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            // Offer the address as a browser would report it: resolved
            // against the page shown.
            const QUrl full = source().isEmpty() ? url : source().resolved(url);
            v_.Navigate(S(full.toString()));
        });
    }

protected:
    // The page and whatever it names are read whole, on this thread: only
    // regular files, so that a pipe or a device in their place shows as a
    // missing page instead of blocking the windows for good.
    QVariant loadResource(int type, const QUrl& name) override {
        // A relative name is resolved against the page shown. A local URL, or one with no scheme,
        // yields a file path, and any other URL skips the file check.
        const QUrl url = name.isRelative() && !source().isEmpty() ? source().resolved(name) : name;
        const QString file = url.isLocalFile() ? url.toLocalFile() : url.scheme().isEmpty() ? url.path() : QString();
        struct stat st {};
        // Only absolute paths are checked. Anything there that exists but is not a regular file
        // loads as nothing.
        if (file.startsWith('/') && ::stat(QFile::encodeName(file).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return {};
        return QTextBrowser::loadResource(type, name);
    }

private:
    HTMLViewer& v_;
};

HTMLViewer::HTMLViewer(Window& owner, String name, Control* parent, Rect r)
    : Control(owner, std::move(name), parent, r) {
    Attach(new ViewerWidget(*this, ParentWidget(owner, parent)));
}

void HTMLViewer::LoadPage(const FolderItem& file) {
    static_cast<QTextBrowser*>(Widget())->setSource(QUrl::fromLocalFile(Q(file.Path())));
}

String HTMLViewer::Source() const {
    return S(static_cast<QTextBrowser*>(Widget())->source().toString());
}

String HTMLViewer::PlainText() const {
    return S(static_cast<QTextBrowser*>(Widget())->toPlainText());
}

// CancelLoad can veto a click, and closing the window during the handler stops it too. Addresses
// that are neither local files nor relative are dropped without a word.
void HTMLViewer::Navigate(const String& url) {
    bool cancelled = false;
    if (CancelLoad) Owner().Dispatch([&] { cancelled = CancelLoad(url); });
    if (cancelled || Owner().IsClosed()) return;
    // The viewer itself shows local pages only.
    const QUrl u(Q(url));
    if (u.isLocalFile() || u.isRelative()) static_cast<QTextBrowser*>(Widget())->setSource(u);
}

// ---- Timer -----------------------------------------------------------------------

struct Timer::Impl {
    QTimer timer;
};

// Mode 0 never fires, 1 fires once per Start, and any other mode repeats. A period of zero or less
// becomes 0, which Qt fires each time the event loop has no events waiting.
Timer::Timer(Window& owner, String name, Int32 mode, Int32 periodMs)
    : owner_(owner), name_(std::move(name)), mode_(mode), period_(periodMs),
      d_(std::make_unique<Impl>()) {
    d_->timer.setSingleShot(mode_ == 1);
    d_->timer.setInterval(period_ > 0 ? period_ : 0);
    d_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&d_->timer, &QTimer::timeout, &d_->timer, [this] {
        // This check keeps a mode-0 timer silent even if its QTimer does run.
        if (mode_ == 0) return;
        if (Action) owner_.Dispatch(Action);
    });
}

Timer::~Timer() = default;

void Timer::Start() {
    // QTimer::start restarts a running timer, so calling Start again pushes the next timeout a
    // full period away.
    if (mode_ != 0) d_->timer.start();
}
void Timer::Stop() { d_->timer.stop(); }

}  // namespace tk
