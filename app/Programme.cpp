#include "app/Programme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStringDecoder>

#include "app/PrintCanvas.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Pictures.h"
#include "resources/Resources.h"

namespace tracinor {

const char* const kMainCaption = " TRACINOR 1.0";

QString CopyQuestion() {
    return QStringLiteral("Copier le contenu de la table vers le presse papiers ?     ");
}

QString PrintQuestion() {
    return QStringLiteral("Voulez vous imprimer le contenu de cette table ?      ");
}

QString QuitQuestion() {
    return QStringLiteral("Voulez vous vraiment quitter le programme ?           ");
}

QString SavedMessage(const QString& fileName) {
    return QStringLiteral("Le fichier ") + fileName +
           QStringLiteral(" a bien \u00E9t\u00E9 cr\u00E9\u00E9 !         ");
}

namespace {

QString FromCp1252(const std::string& bytes) {
    return QString::fromStdString(Utf8FromCp1252(bytes));
}

// An error's text: UTF-8 where it is (file names on this system), Windows-1252 otherwise.
QString ErrorText(const char* what) {
    const QByteArray bytes(what);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return FromCp1252(bytes.toStdString());
}

QPixmap JpegPixmap(const unsigned char* data, std::size_t size) {
    const Bitmap bitmap = DecodeJpeg(std::vector<uint8_t>(data, data + size));
    const QImage image(bitmap.rgb.data(), bitmap.width, bitmap.height, bitmap.width * 3,
                       QImage::Format_RGB888);
    return QPixmap::fromImage(image.copy());
}

QPixmap PngPixmap(const unsigned char* data, std::size_t size) {
    QPixmap pixmap;
    pixmap.loadFromData(data, static_cast<uint>(size), "PNG");
    return pixmap;
}

QFont ArialFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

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
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* TextLabel(QWidget* parent, const QString& text, int left, int top, int width, int height,
                  const QFont& font, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, width, height);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    SetTextColour(label, colour);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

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

std::unique_ptr<TRpExportFilter> CreateTypeFilter(const SaveFileType& type,
                                                  const std::string& fileName) {
    return type.Create(fileName);
}

TProgramForm::TProgramForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      SaveDialogFICHIERS(QStringLiteral("SaveDialogFICHIERS"), TableFileTypes()),
      SaveDialogFICHIERSBIS(QStringLiteral("SaveDialogFICHIERSBIS"), DictionaryFileTypes()),
      dialogs_(std::make_unique<TQtDialogs>()) {
    setObjectName(QStringLiteral("ProgramForm"));
    setWindowTitle(QString::fromLatin1(kMainCaption));
    setWindowIcon(QIcon(PngPixmap(kIconPngData, kIconPngSize)));
    setFixedSize(800, 600);
    setFont(WindowFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    PrintDevice = [](const QString& title) { return DefaultPrintDevice(title); };
    CreateFilter = CreateTypeFilter;
    Terminate = [this] {
        if (help_) help_->close();
        QCoreApplication::quit();
    };
    ProgramFolder = QCoreApplication::applicationDirPath();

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

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setGeometry(152, 16, 628, 522);
    Notebook1->setAutoFillBackground(true);
    Notebook1->setContextMenuPolicy(Qt::CustomContextMenu);
    Magnetic1->AddChildWindow(Notebook1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(Notebook1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint&) { PopupMenu1Popup(); });

    FormCreate();

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &TProgramForm::HelpKey);

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    Notebook1->setCurrentIndex(0);
}

TProgramForm::~TProgramForm() = default;

void TProgramForm::BuildSidebar() {
    JLabel1 = HoverLabel(this, "JLabel1", QStringLiteral("Index"), 1, 176, 144);
    JLabel2 = HoverLabel(this, "JLabel2", QStringLiteral("Copier"), 1, 208, 144);
    JLabel3 = HoverLabel(this, "JLabel3", QStringLiteral("Enregistrer"), 1, 240, 144);
    JLabel4 = HoverLabel(this, "JLabel4", QStringLiteral("Imprimer"), 1, 272, 144);
    JLabel5 = HoverLabel(this, "JLabel5", QStringLiteral("Dictionnaire"), 1, 304, 144);
    JLabel7 = HoverLabel(this, "JLabel7", QStringLiteral("A propos"), 1, 336, 144);
    JLabel6 = HoverLabel(this, "JLabel6", QStringLiteral("Aide"), 1, 368, 144);
    JLabel8 = HoverLabel(this, "JLabel8", QStringLiteral("Quitter"), 1, 400, 144);
    JLabel1->SetColor(kRed);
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
    BuildIndexPage(AddPage(QStringLiteral("Index")));
    BuildTablePage(AddPage(QStringLiteral("Electrocardiogramme")), 1);
    BuildTablePage(AddPage(QStringLiteral("Holter")), 2);
    BuildTablePage(AddPage(QStringLiteral("Effort")), 3);
    BuildTablePage(AddPage(QStringLiteral("Dictionnaire")), 4);
    BuildAboutPage(AddPage(QStringLiteral("Propos")));
}

void TProgramForm::BuildIndexPage(QWidget* page) {
    IndexBanner = PictureLabel(page, PngPixmap(kBannerPngData, kBannerPngSize), 83, 24, 463, 71);
    IndexBanner->setObjectName(QStringLiteral("IndexBanner"));
    IndexDiagram = PictureLabel(page, JpegPixmap(kEcgDiagramJpegData, kEcgDiagramJpegSize), 163,
                                112, 303, 300);
    IndexDiagram->setObjectName(QStringLiteral("IndexDiagram"));
    JLabel9 = HoverLabel(page, "JLabel9", FromCp1252(TableOfPage(1).PageTitle), 74, 424, 480);
    JLabel10 = HoverLabel(page, "JLabel10", FromCp1252(TableOfPage(2).PageTitle), 74, 456, 480);
    JLabel11 = HoverLabel(page, "JLabel11", FromCp1252(TableOfPage(3).PageTitle), 74, 488, 480);
    connect(JLabel9, &TJLabel::Click, this, &TProgramForm::JLabel9Click);
    connect(JLabel10, &TJLabel::Click, this, &TProgramForm::JLabel10Click);
    connect(JLabel11, &TJLabel::Click, this, &TProgramForm::JLabel11Click);
}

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
    default:
        TitleLabel4 = title;
        DictionaryGrid = grid;
        grid->setObjectName(QStringLiteral("stringgrid4"));
        break;
    }
}

void TProgramForm::BuildAboutPage(QWidget* page) {
    AboutWatermark = PictureLabel(
        page, JpegPixmap(kAboutWatermarkJpegData, kAboutWatermarkJpegSize), 33, 128, 561, 352);
    AboutHeading = TextLabel(page, QStringLiteral("TRACINOR 1.0"), 106, 40, 416, 41,
                             ArialFont(27, false), Qt::black);
    AboutTitles = TextLabel(page,
                            QStringLiteral("Valeurs normales de l'ECG\n"
                                           "chez l'enfant, l'homme et la femme\n"
                                           "d\u00E9flexions, intervalles, indices\n"
                                           "et dictionnaire des termes"),
                            106, 88, 416, 113, ArialFont(21, false), Qt::black);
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
    AboutLink1 = new TLinkLabel(QStringLiteral("www.example.org/tracinor"),
                                QUrl(QStringLiteral("https://www.example.org/tracinor")), page);
    AboutLink1->setGeometry(165, 440, 297, 25);
    AboutLink1->setFont(ArialFont(21, false));
    AboutLink2 = new TLinkLabel(QStringLiteral("www.example.com/ecg"),
                                QUrl(QStringLiteral("https://www.example.com/ecg")), page);
    AboutLink2->setGeometry(169, 467, 289, 30);
    AboutLink2->setFont(ArialFont(21, false));
}

void TProgramForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, leftStrip_);
    painter.drawPixmap(760, 0, rightStrip_);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width() - 1, height() - 1);
    if (!painted_) {
        painted_ = true;
        emit FirstPainted();
    }
}

int TProgramForm::CurrentPage() const {
    return Notebook1->currentIndex();
}

void TProgramForm::SetCurrentPage(int page) {
    Notebook1->setCurrentIndex(page);
}

TStringAlignGrid* TProgramForm::GridOfPage(int page) const {
    switch (page) {
    case 1:
        return DeflectionsGrid;
    case 2:
        return IntervalsGrid;
    case 3:
        return IndicesGrid;
    case 4:
        return DictionaryGrid;
    default:
        return nullptr;
    }
}

TSaveDialog& TProgramForm::SaveDialogOfPage(int page) {
    // The dialog that offers the file types of the page's table.
    const std::vector<SaveFileType>& types = TableOfPage(page).FileTypes;
    for (TSaveDialog* dialog : {&SaveDialogFICHIERS, &SaveDialogFICHIERSBIS})
        if (&dialog->Types() == &types) return *dialog;
    throw Error("No save dialog offers the file types of table " + std::to_string(page));
}

int TProgramForm::CenteredMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return dialogs_->Message(this, text, type, buttons);
}

void TProgramForm::Run(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        dialogs_->Error(this, ErrorText(error.what()));
    }
}

// The marked entry gets red as its off colour and keeps it after the pointer leaves; the other
// two go maroon at once.
void TProgramForm::ShowPage(int page, TJLabel* marked) {
    SetCurrentPage(page);
    for (TJLabel* entry : {JLabel1, JLabel5, JLabel7}) {
        entry->OffMoveBColor = entry == marked ? kRed : kMaroon;
        if (entry != marked || entry != JLabel1) entry->SetColor(kMaroon);
    }
}

void TProgramForm::JLabel1Click() {
    ShowPage(0, JLabel1);
}

void TProgramForm::JLabel5Click() {
    ShowPage(4, JLabel5);
}

void TProgramForm::JLabel7Click() {
    ShowPage(5, JLabel7);
}

void TProgramForm::JLabel9Click() {
    SetCurrentPage(1);
    JLabel1->OffMoveBColor = kMaroon;
    JLabel1->SetColor(kMaroon);
}

void TProgramForm::JLabel10Click() {
    SetCurrentPage(2);
    JLabel1->OffMoveBColor = kMaroon;
    JLabel1->SetColor(kMaroon);
}

void TProgramForm::JLabel11Click() {
    SetCurrentPage(3);
    JLabel1->OffMoveBColor = kMaroon;
    JLabel1->SetColor(kMaroon);
}

void TProgramForm::JLabel2Click() {
    Run([this] {
        TStringAlignGrid* grid = GridOfPage(CurrentPage());
        if (!grid) return;
        if (CenteredMessage(CopyQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
            return;
        grid->CopyToClipboard();
    });
}

void TProgramForm::JLabel3Click() {
    Run([this] { Save(); });
}

void TProgramForm::Save() {
    const int page = CurrentPage();
    if (!HasTable(page)) return;
    if (!Reports) throw Error("The report templates are missing");
    Reports->Feed.CursorOfPage(page) = 1;
    TSaveDialog& dialog = SaveDialogOfPage(page);
    dialog.FileName = FromCp1252(TableOfPage(page).DefaultFileName);
    const std::optional<TSaveAnswer> answer = dialogs_->Save(this, dialog);
    if (!answer) return;
    const std::vector<SaveFileType>& types = dialog.Types();
    if (answer->FilterIndex < 1 || answer->FilterIndex > static_cast<int>(types.size()))
        throw Error("No file type " + std::to_string(answer->FilterIndex));
    dialog.FilterIndex = answer->FilterIndex;
    const SaveFileType& type = types[static_cast<size_t>(answer->FilterIndex - 1)];
    // A name that names no file to write (none, a folder, a device) is refused as it stands.
    const std::string problem = SaveNameProblem(QFile::encodeName(answer->FileName).toStdString());
    if (!problem.empty()) throw Error(problem);
    const QString path = WithExtension(answer->FileName, QString::fromStdString(type.Pattern));
    {
        // The command owns the filter; the report only uses it during the run.
        const std::unique_ptr<TRpExportFilter> filter =
            CreateFilter(type, QFile::encodeName(path).toStdString());
        Reports->Export(page, *filter);
    }
    CenteredMessage(SavedMessage(QFileInfo(path).fileName()), TMsgDlgType::mtInformation, mbOK);
}

void TProgramForm::JLabel4Click() {
    Run([this] { Print(); });
}

void TProgramForm::Print() {
    const int page = CurrentPage();
    if (!HasTable(page)) return;
    if (CenteredMessage(PrintQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (!Reports) throw Error("The report templates are missing");
    Reports->Feed.RowCursor1 = 1;
    Reports->Feed.RowCursor2 = 1;
    Reports->Feed.RowCursor3 = 1;
    Reports->Feed.RowCursor4 = 1;
    const std::string& title = Reports->TemplateOfPage(page).ReportTitle;
    const std::unique_ptr<TRpPrintDevice> device = PrintDevice(
        title.empty() ? QStringLiteral(" Aper\u00E7u avant impression") : FromCp1252(title));
    if (device && device->Available()) Reports->Print(page, *device);
}

// The help lies in the program's own folder, whatever the current folder is.
void TProgramForm::JLabel6Click() {
    if (!help_) help_ = new THelpWindow(HelpFolderOf(ProgramFolder), this);
    help_->ShowIndex();
}

void TProgramForm::HelpKey() {
    if (!help_) help_ = new THelpWindow(HelpFolderOf(ProgramFolder), this);
    help_->ShowContext(HelpContext());
}

int TProgramForm::HelpContext() const {
    const QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == this) {
        const int own = focused->property("HelpContext").toInt();
        if (own != 0) return own;
        if (const QWidget* owner = focused->parentWidget()) {
            const int ownerContext = owner->property("HelpContext").toInt();
            if (ownerContext != 0) return ownerContext;
        }
    }
    return property("HelpContext").toInt();
}

void TProgramForm::JLabel8Click() {
    if (CenteredMessage(QuitQuestion(), TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes) {
        Terminate();
        return;
    }
    JLabel8->SetColor(kMaroon);
}

void TProgramForm::PopupMenu1Popup() {
    JLabel8Click();
}

} // namespace tracinor
