// SPDX-License-Identifier: GPL-3.0-or-later
// The building of the main window: its look, the sidebar, the six pages, their pictures and
// labels.
#include "app/Programme.h"

#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <cmath>
#include <span>

#include "app/Accessibility.h"
#include "app/QtText.h"
#include "app/WindowFonts.h"
#include "platform/CodePages.h"
#include "platform/Pictures.h"
#include "resources/Resources.h"

namespace tracinor {

namespace {

// Decodes an embedded JPEG into packed RGB bytes and wraps them in a QImage. The row length is
// passed explicitly because the rows carry no padding: a row of 303 pixels takes 909 bytes, where
// QImage left to itself assumes rows aligned to 4 bytes, here 912, and would shear the picture.
QPixmap JpegPixmap(const unsigned char* data, std::size_t size) {
    const Bitmap bitmap = DecodeJpeg(std::vector<uint8_t>(data, data + size));
    const QImage image(bitmap.rgb.data(), bitmap.width, bitmap.height, bitmap.width * 3,
                       QImage::Format_RGB888);
    // The QImage only borrows the bytes of `bitmap`, which are freed on return; the copy gives the
    // pixels their own storage before the pixmap is made.
    return QPixmap::fromImage(image.copy());
}

// The format is named, so Qt does not have to detect it. Data that does not decode gives a null
// pixmap, not an exception.
QPixmap PngPixmap(const unsigned char* data, std::size_t size) {
    QPixmap pixmap;
    pixmap.loadFromData(data, static_cast<uint>(size), "PNG");
    return pixmap;
}

// A picture of the window for a screen of `ratio` device pixels a pixel, `natural` its size in
// the window: the picture drawn at that ratio, or the one drawn at the next higher ratio (the
// highest above it) scaled smoothly to the ratio's size. Its device pixel ratio is the ratio.
QPixmap ScaledPicture(PictureData ScaledWindowPictures::*picture, QSize natural, qreal ratio) {
    const std::span<const ScaledWindowPictures> sets = ScaledWindowPictureSets();
    // The last set is the fallback when none reaches the ratio, so the span must not be empty.
    const ScaledWindowPictures* chosen = &sets.back();
    // The first set at or above the ratio wins, which gives the nearest one only while the sets
    // are in ascending order. With sets at 1.5 and 2, for example, a ratio of 1.75 would take 2
    // and be reduced, and a ratio of 3 would keep 2 and be enlarged.
    for (const ScaledWindowPictures& set : sets)
        if (set.Ratio >= ratio) {
            chosen = &set;
            break;
        }
    // The member pointer picks the same picture out of whichever set was chosen, so one function
    // serves all five pictures.
    const PictureData& data = (*chosen).*picture;
    QPixmap pixmap = PngPixmap(data.Data, data.Size);
    // A fraction of a device pixel counts as a whole one, as in the pictures drawn.
    const QSize size(static_cast<int>(std::ceil(natural.width() * ratio - 1e-9)),
                     static_cast<int>(std::ceil(natural.height() * ratio - 1e-9)));
    // At 1.25 a picture of 463 by 71 needs 578.75 by 88.75, hence 579 by 89 device pixels. The
    // 1e-9 taken off before rounding up keeps a product that lands a hair above a whole number
    // from gaining a pixel. A picture already drawn at that size is left unscaled and stays sharp.
    if (pixmap.size() != size)
        pixmap = pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Set last, since the sizes above count device pixels. From here on Qt lays the pixmap out at
    // its natural size, so labels and paintEvent keep the same coordinates at every ratio.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The size is in pixels, not points, so that the text keeps to the fixed label rectangles whatever
// the screen's dots per inch. The style hint steers Qt to another sans serif face where Arial is
// missing.
QFont ArialFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return WindowFace(font);
}

// Works on a copy of the widget's palette and sets it back, so the other colour roles keep their
// values. WindowText is the role a QLabel draws its text with.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* PictureLabel(QWidget* parent, const QPixmap& pixmap, int left, int top, int width,
                     int height) {
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setGeometry(left, top, width, height);
    // Mouse events pass through to what lies beneath, so a right click on a picture still reaches
    // the context menu handling of `Notebook1`.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* TextLabel(QWidget* parent, const QString& text, int left, int top, int width, int height,
                  const QFont& font, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, width, height);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Without this QLabel guesses the format from the text; as plain text, the line breaks in the
    // captions stay line breaks.
    label->setTextFormat(Qt::PlainText);
    SetTextColour(label, colour);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The height is fixed at 25, so the sidebar's step of 32 leaves 7 pixels between entries. The
// label starts in maroon, the colour ShowPage gives back to an unmarked entry.
TJLabel* HoverLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width) {
    auto* label = new TJLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(left, top, width, 25);
    label->setFont(ArialFont(16, true));
    label->SetColor(kMaroon);
    return label;
}

} // namespace

// Called once from the constructor, and its order matters: `Magnetic1` before the widgets
// registered with it, the sidebar before the page signal that marks its entries, and `Notebook1`
// before FormCreate adds pages to it.
void TProgramForm::BuildWindow() {
    setObjectName(QStringLiteral("ProgramForm"));
    setWindowTitle(QString::fromLatin1(kMainCaption));
    setWindowIcon(QIcon(PngPixmap(kIconPngData, kIconPngSize)));
    // Starts at the full surface size; the constructor calls FitTo afterwards for the screen at
    // hand.
    setFixedSize(kSurfaceWidth, kSurfaceHeight);
    setFont(WindowFace(WindowFont()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    // The strips are not widgets: paintEvent draws them at x 0 and 760, beneath the child widgets.
    leftStrip_ = JpegPixmap(kStripLeftJpegData, kStripLeftJpegSize);
    rightStrip_ = JpegPixmap(kStripRightJpegData, kStripRightJpegSize);

    Magnetic1 = new TMagnetic(*this);
    BuildSidebar();

    CreditLine = TextLabel(this, QStringLiteral("Tracinor 1.0 - valeurs normales de l'ECG"), 248,
                           542, 434, 22, ArialFont(19, false), QColor(130, 65, 0));
    CreditLine->setObjectName(QStringLiteral("CreditLine"));
    MailLink = new TLinkLabel(QStringLiteral("contact@example.org"),
                              QUrl(QStringLiteral("mailto:contact@example.org")), this);
    MailLink->setObjectName(QStringLiteral("MailLink"));
    MailLink->setGeometry(340, 562, 249, 22);
    MailLink->setFont(ArialFont(19, false));
    MailLink->TextColor = QColor(130, 65, 0);
    // Runs long after construction and goes through CenteredMessage, so it uses whichever dialogs
    // are set at that moment, including replacements given to SetDialogs.
    MailLink->KeyboardOpenFailed = [this] {
        CenteredMessage(NoMailApplicationMessage(), TMsgDlgType::mtInformation, mbOK);
    };

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // Spans x 152 to 780 and so covers the inner 20 pixels of both strips, the left one being 172
    // wide and the right one starting at 760. It ends at y 538, just above the credit line at 542.
    Notebook1->setGeometry(152, 16, 628, 522);
    Notebook1->setAutoFillBackground(true);
    // With this policy a right click emits customContextMenuRequested, connected below to
    // PopupMenu1Popup, which asks the quit question.
    Notebook1->setContextMenuPolicy(Qt::CustomContextMenu);
    Magnetic1->AddChildWindow(Notebook1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(Notebook1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint&) { PopupMenu1Popup(); });
    // The sidebar entry of the page shown is marked, and the page area is named by the page it
    // shows, as a screen reader says it on the way in.
    connect(Notebook1, &QStackedWidget::currentChanged, this, [this](int page) {
        // Qt also emits currentChanged when the first page is added, so this already runs inside
        // FormCreate and needs the sidebar labels to exist. On pages 1 to 3 no entry is marked,
        // and the loop at the end tells nothing.
        JLabel1->SetMarked(page == 0);
        JLabel5->SetMarked(page == 4);
        JLabel7->SetMarked(page == 5);
        // Pages 0 and 5 have no table, so they are tested before TableOfPage is asked for a title.
        Notebook1->setAccessibleName(page == 0   ? JLabel1->Caption()
                                     : page == 5 ? JLabel7->Caption()
                                                 : FromCp1252(TableOfPage(page).PageTitle));
        // Shown from its entry with the keyboard, the page is told by its name (readers tell a
        // radio button's checking on Space, not on Enter).
        for (TJLabel* entry : {JLabel1, JLabel5, JLabel7})
            if (entry->Marked()) TellAsFocus(*entry, *Notebook1);
    });

    // The constructor may call ShowPicturesAt right after this, and that sets pixmaps on labels
    // created here.
    FormCreate();
}

void TProgramForm::BuildSidebar() {
    JLabel1 = HoverLabel(this, "JLabel1", QStringLiteral("Index"), 1, 176, 144);
    JLabel2 = HoverLabel(this, "JLabel2", QStringLiteral("Copier"), 1, 208, 144);
    JLabel3 = HoverLabel(this, "JLabel3", QStringLiteral("Enregistrer"), 1, 240, 144);
    JLabel4 = HoverLabel(this, "JLabel4", QStringLiteral("Imprimer"), 1, 272, 144);
    JLabel5 = HoverLabel(this, "JLabel5", QStringLiteral("Dictionnaire"), 1, 304, 144);
    // `JLabel7` sits above `JLabel6`: the numbers do not follow the order on screen.
    JLabel7 = HoverLabel(this, "JLabel7", QStringLiteral("A propos"), 1, 336, 144);
    JLabel6 = HoverLabel(this, "JLabel6", QStringLiteral("Aide"), 1, 368, 144);
    JLabel8 = HoverLabel(this, "JLabel8", QStringLiteral("Quitter"), 1, 400, 144);
    // The first page is shown without passing through ShowPage, so the red of its entry is set by
    // hand.
    JLabel1->SetColor(kRed);
    for (TJLabel* entry : {JLabel1, JLabel5, JLabel7})
        entry->ShowsPage = true;
    JLabel1->SetMarked(true); // the index is shown first
    // Listed by position, not by number, because MoveInSidebar steps through this vector: Down on
    // `JLabel5` (index 4) goes to `JLabel7` (index 5), and Down on `JLabel8` (index 7) wraps to 0.
    sidebar_ = {JLabel1, JLabel2, JLabel3, JLabel4, JLabel5, JLabel7, JLabel6, JLabel8};
    const std::pair<TJLabel*, void (TProgramForm::*)()> handlers[] = {
        {JLabel1, &TProgramForm::JLabel1Click}, {JLabel2, &TProgramForm::JLabel2Click},
        {JLabel3, &TProgramForm::JLabel3Click}, {JLabel4, &TProgramForm::JLabel4Click},
        {JLabel5, &TProgramForm::JLabel5Click}, {JLabel6, &TProgramForm::JLabel6Click},
        {JLabel7, &TProgramForm::JLabel7Click}, {JLabel8, &TProgramForm::JLabel8Click},
    };
    for (const auto& [label, handler] : handlers) {
        connect(label, &TJLabel::Click, this, handler);
        Magnetic1->AddSurface(label);
    }
}

// A page's number is simply its position among the calls to this method. The page is created
// without a parent; addWidget makes `Notebook1` its owner.
QWidget* TProgramForm::AddPage(const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    Notebook1->addWidget(page);
    return page;
}

// The start-up handler: every page, and the four tables in their grids.
void TProgramForm::FormCreate() {
    // The order of these calls fixes the page numbers used by GridOfPage, PageFocusChain and the
    // click handlers. "Holter" is added third, so it is page 2 and must hold table 2.
    BuildIndexPage(AddPage(QStringLiteral("Index")));
    BuildTablePage(AddPage(QStringLiteral("Electrocardiogramme")), 1);
    BuildTablePage(AddPage(QStringLiteral("Holter")), 2);
    BuildTablePage(AddPage(QStringLiteral("Effort")), 3);
    BuildTablePage(AddPage(QStringLiteral("Dictionnaire")), 4);
    BuildAboutPage(AddPage(QStringLiteral("Propos")));
}

void TProgramForm::BuildIndexPage(QWidget* page) {
    // The width and height repeat the natural size ShowPicturesAt passes for the same picture, so
    // a change of size has to be made in both places.
    IndexBanner = PictureLabel(page, PngPixmap(kBannerPngData, kBannerPngSize), 83, 24, 463, 71);
    IndexBanner->setObjectName(QStringLiteral("IndexBanner"));
    IndexDiagram = PictureLabel(page, JpegPixmap(kEcgDiagramJpegData, kEcgDiagramJpegSize), 163,
                                112, 303, 300);
    IndexDiagram->setObjectName(QStringLiteral("IndexDiagram"));
    // The pictures as a screen reader names them.
    IndexBanner->setAccessibleName(QStringLiteral("TRACINOR"));
    IndexDiagram->setAccessibleName(QStringLiteral("Sch\u00E9ma de l'\u00E9lectrocardiogramme"));
    IndexDiagram->setAccessibleDescription(QStringLiteral(
        "Un battement cardiaque \u00E0 l'\u00E9lectrocardiogramme : l'onde P, le complexe QRS "
        "(ondes Q, R et S) et l'onde T ; le segment PQ, le segment ST, l'intervalle PR et "
        "l'intervalle QT."));
    // The captions come from the tables' own titles, so each link reads the same as the heading of
    // the page it opens.
    JLabel9 = HoverLabel(page, "JLabel9", FromCp1252(TableOfPage(1).PageTitle), 74, 424, 480);
    JLabel10 = HoverLabel(page, "JLabel10", FromCp1252(TableOfPage(2).PageTitle), 74, 456, 480);
    JLabel11 = HoverLabel(page, "JLabel11", FromCp1252(TableOfPage(3).PageTitle), 74, 488, 480);
    for (TJLabel* link : {JLabel9, JLabel10, JLabel11})
        link->AccessibleLink = true;
    // These three are outside `sidebar_`, so Up and Down do not move between them; Tab reaches
    // them through PageFocusChain.
    connect(JLabel9, &TJLabel::Click, this, &TProgramForm::JLabel9Click);
    connect(JLabel10, &TJLabel::Click, this, &TProgramForm::JLabel10Click);
    connect(JLabel11, &TJLabel::Click, this, &TProgramForm::JLabel11Click);
}

// `table` must equal the page's index, since the commands look up both the grid and the table by
// the current page number.
void TProgramForm::BuildTablePage(QWidget* page, int table) {
    auto* title = new QLabel(FromCp1252(TableOfPage(table).PageTitle), page);
    title->setObjectName(QStringLiteral("TitleLabel%1").arg(table));
    title->setGeometry(14, 16, 600, 25);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(ArialFont(16, true));
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, kMaroon);
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    title->setAutoFillBackground(true);

    auto* grid = new TStringAlignGrid(table, page);
    grid->move(14, 56);
    grid->setAccessibleName(title->text());
    // Records the widgets in the members that GridOfPage, the constructor's connections and the
    // destructor rely on.
    switch (table) {
    case 1:
        TitleLabel1 = title;
        DeflectionsGrid = grid;
        grid->setObjectName(QStringLiteral("StringGrid1"));
        break;
    case 2:
        TitleLabel2 = title;
        IntervalsGrid = grid;
        grid->setObjectName(QStringLiteral("StringGrid2"));
        break;
    case 3:
        TitleLabel3 = title;
        IndicesGrid = grid;
        grid->setObjectName(QStringLiteral("StringGrid3"));
        break;
    // Stands for table 4. Any other number would land here too and replace the dictionary's
    // pointers, so callers keep to 1 to 4.
    default:
        TitleLabel4 = title;
        DictionaryGrid = grid;
        grid->setObjectName(QStringLiteral("stringgrid4"));
        break;
    }
}

void TProgramForm::BuildAboutPage(QWidget* page) {
    // Created first so that it lies at the bottom: later siblings are stacked above earlier ones,
    // and the texts and links overlap its area from y 128 to 480.
    AboutWatermark = PictureLabel(
        page, JpegPixmap(kAboutWatermarkJpegData, kAboutWatermarkJpegSize), 33, 128, 561, 352);
    AboutWatermark->setAccessibleName(
        QStringLiteral("Filigrane : un complexe de l'\u00E9lectrocardiogramme"));
    AboutHeading = TextLabel(page, QStringLiteral("TRACINOR 1.0"), 106, 40, 416, 41,
                             ArialFont(27, false), Qt::black);
    AboutTitles = TextLabel(page,
                            QStringLiteral("Valeurs normales de l'ECG\n"
                                           "chez l'enfant, l'homme et la femme\n"
                                           "d\u00E9flexions, intervalles, indices\n"
                                           "et dictionnaire des termes"),
                            106, 88, 416, 113, ArialFont(21, false), Qt::black);
    // Starts at y 201, exactly where the titles end (88 + 113).
    AboutNotes = TextLabel(page,
                           QStringLiteral("Tracinor est un outil de r\u00E9f\u00E9rence pour le "
                                          "m\u00E9decin.\n"
                                          "Les valeurs montr\u00E9es sont des valeurs normales\n"
                                          "publi\u00E9es, donn\u00E9es \u00E0 titre indicatif.\n"
                                          "Elles ne remplacent ni l'examen du patient\n"
                                          "ni le jugement clinique du m\u00E9decin.\n"
                                          "Les tables se copient, s'enregistrent dans\n"
                                          "huit formats de fichier et s'impriment.\n"
                                          "Version 1.0"),
                           97, 201, 433, 160, ArialFont(16, false), kMaroon);
    // Unlike the texts above, the links keep their mouse events, and PageFocusChain offers them to
    // Tab on page 5.
    AboutLink1 = new TLinkLabel(QStringLiteral("www.example.org/tracinor"),
                                QUrl(QStringLiteral("https://www.example.org/tracinor")), page);
    AboutLink1->setGeometry(165, 440, 297, 25);
    AboutLink1->setFont(ArialFont(21, false));
    AboutLink2 = new TLinkLabel(QStringLiteral("www.example.com/ecg"),
                                QUrl(QStringLiteral("https://www.example.com/ecg")), page);
    AboutLink2->setGeometry(169, 467, 289, 30);
    AboutLink2->setFont(ArialFont(21, false));
}

void TProgramForm::ShowPicturesAt(qreal ratio) {
    // Stored before anything is redrawn: paintEvent compares it with the screen's ratio, and a
    // stale value would make it rebuild the pictures at every paint.
    picturesRatio_ = ratio;
    // Ratios below 1 share the pictures as built, which are never reduced here.
    if (ratio <= 1) {
        leftStrip_ = JpegPixmap(kStripLeftJpegData, kStripLeftJpegSize);
        rightStrip_ = JpegPixmap(kStripRightJpegData, kStripRightJpegSize);
        IndexBanner->setPixmap(PngPixmap(kBannerPngData, kBannerPngSize));
        IndexDiagram->setPixmap(JpegPixmap(kEcgDiagramJpegData, kEcgDiagramJpegSize));
        AboutWatermark->setPixmap(JpegPixmap(kAboutWatermarkJpegData, kAboutWatermarkJpegSize));
    } else {
        // The natural sizes tie in with the surface: both strips are 600 high, and the right one
        // fills x 760 to 800.
        leftStrip_ = ScaledPicture(&ScaledWindowPictures::StripLeft, QSize(172, 600), ratio);
        rightStrip_ = ScaledPicture(&ScaledWindowPictures::StripRight, QSize(40, 600), ratio);
        IndexBanner->setPixmap(ScaledPicture(&ScaledWindowPictures::Banner, QSize(463, 71), ratio));
        IndexDiagram->setPixmap(
            ScaledPicture(&ScaledWindowPictures::EcgDiagram, QSize(303, 300), ratio));
        AboutWatermark->setPixmap(
            ScaledPicture(&ScaledWindowPictures::AboutWatermark, QSize(561, 352), ratio));
    }
    // The labels repaint themselves on setPixmap, but the strips are drawn by paintEvent and need
    // this request. When called from paintEvent it leads to one more paint, which finds the ratio
    // unchanged and stops there.
    update();
}

} // namespace tracinor
