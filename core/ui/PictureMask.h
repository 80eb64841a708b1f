#pragma once

#include <QString>
#include <QValidator>
#include <memory>

class QLineEdit;

// A picture mask in the Paradox picture-string syntax that the settings
// and program options hold for phone numbers, company numbers and account
// codes:
//   #  a digit            ?  a letter            &  a letter, made upper case
//   @  any character      !  any character, made upper case
//   ;c the character c itself
//   *  repetition: "*#" any number of digits, "*3#" three of them
//   [] an optional part   {} a group   ,  alternatives in a group or option
// Any other character is a literal; it is typed for the user when what he
// types could only follow it, and letters take the mask's case.
class TPictureMask {
public:
  // An empty mask takes any text.
  explicit TPictureMask(const QString &mask = {});
  ~TPictureMask();
  TPictureMask(const TPictureMask &other);
  TPictureMask &operator=(const TPictureMask &other);

  const QString &Mask() const { return m_mask; }
  bool IsEmpty() const { return m_mask.isEmpty(); }

  struct Match {
    // Acceptable: the text fills the mask; Intermediate: more is to come;
    // Invalid: no typing makes it fit.
    QValidator::State State = QValidator::Invalid;
    // The text as the mask gives it: its case, the literals it types.
    QString Text;
  };
  Match Apply(const QString &text) const;

  struct Node;

private:
  QString m_mask;
  std::shared_ptr<const Node> m_root;
};

// Keeps a line edit to its mask while it is typed in, and upper case when
// asked. Empty text is acceptable: no value.
class TPictureMaskValidator : public QValidator {
  Q_OBJECT
public:
  TPictureMaskValidator(const QString &mask, bool upperCase, QObject *parent = nullptr);
  const TPictureMask &Mask() const { return m_mask; }
  bool UpperCase() const { return m_upperCase; }
  State validate(QString &input, int &pos) const override;

private:
  TPictureMask m_mask;
  bool m_upperCase;
};

// Sets (or, with an empty mask and no upper case, takes off) the editor's
// picture mask.
void SetPictureMask(QLineEdit *editor, const QString &mask, bool upperCase = false);
// Whether the editor's text is acceptable to its mask (any text without one).
bool FitsPictureMask(const QLineEdit *editor);
// "Type it as (##) ####-####." for an editor with a mask; empty otherwise.
QString PictureMaskHint(const QLineEdit *editor);
