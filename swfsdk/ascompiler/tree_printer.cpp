#include "tree_printer.h"

#include <charconv>
#include <cstdio>

#include "as_parser.hh"
#include "ident_table.h"
#include "parse_tree.h"
#include "string_table.h"

namespace sw {

std::string TTreePrinter::Print(const TParseTreeNode& node,
                                const TStringTable& strings) {
  TTreePrinter p(strings);
  node.Print(p);
  return p.out_;
}

void TTreePrinter::Line(const std::string& text) {
  out_.append(static_cast<size_t>(depth_) * 2, ' ');
  out_ += text;
  out_ += '\n';
}

void TTreePrinter::Child(const TParseTreeNode* node) {
  Indent();
  if (node)
    node->Print(*this);
  else
    Line("<none>");
  Outdent();
}

std::string TTreePrinter::Expr(const TParseTreeNode* node) {
  return node ? node->Inline(*this) : "<none>";
}

std::string TTreePrinter::Name(int index) const {
  return strings_.Get(index);
}

std::string TTreePrinter::QuoteText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string TTreePrinter::Quote(int index) const {
  return QuoteText(strings_.Get(index));
}

std::string TTreePrinter::TypeSuffix(int type) const {
  return type == TIdentInfo::kNoType ? "" : ":" + Name(type);
}

namespace {

std::string Join(TTreePrinter& p, const TNodeList& items) {
  std::string out;
  for (auto* item : items) {
    out += ' ';
    out += p.Expr(item);
  }
  return out;
}

const char* OpName(int op) {
  switch (op) {
    case '+': return "+";
    case '-': return "-";
    case '*': return "*";
    case '/': return "/";
    case '%': return "%";
    case '<': return "<";
    case '>': return ">";
    case TK_LE: return "<=";
    case '~': return "~";
    case TK_GE: return ">=";
    case TK_EQ: return "==";
    case TK_NE: return "!=";
    case TK_STRICTEQ: return "===";
    case TK_STRICTNE: return "!==";
    case TK_INSTANCEOF: return "instanceof";
    case TK_SHL: return "<<";
    case TK_SHR: return ">>";
    case TK_USHR: return ">>>";
    case TK_BITAND: return "&";
    case TK_BITOR: return "|";
    case TK_BITXOR: return "^";
    case TK_AND: return "&&";
    case TK_OR: return "||";
    case TK_SADD: return "add";
    case TK_SEQ: return "eq";
    case TK_SNE: return "ne";
    case TK_SLT: return "lt";
    case TK_SGT: return "gt";
    case TK_SLE: return "le";
    case TK_SGE: return "ge";
    case TK_NOT: return "!";
    case TK_DELETE: return "delete";
    case TK_TYPEOF: return "typeof";
    case TK_VOID: return "void";
    default: return "?";
  }
}

const char* AssignOpName(int op) {
  static const char* const kNames[] = {"",   "=",   "+=",  "-=",  "*=",
                                       "/=", "%=",  "&=",  "^=",  "|=",
                                       "<<=", ">>=", ">>>="};
  if (op >= 1 && op <= 12) return kNames[op];
  if (op == TK_INCR) return "++";
  if (op == TK_DECR) return "--";
  return "?";
}

std::string Modifiers(const TIdentInfo* ident) {
  std::string out;
  if (!ident) return out;
  if (ident->Flags & TIdentInfo::ifStatic) out += " static";
  if (ident->Flags & TIdentInfo::ifPublic) out += " public";
  if (ident->Flags & TIdentInfo::ifPrivate) out += " private";
  return out;
}

std::string ClassModifiers(int flags) {
  std::string out;
  if (flags & TClassInfo::cfDynamic) out += " dynamic";
  if (flags & TClassInfo::cfIntrinsic) out += " intrinsic";
  return out;
}

}  // namespace

// Expressions printed as a statement: one line.
void TParseTreeNode::Print(TTreePrinter& p) const { p.Line(Inline(p)); }

std::string TParseTreeNode::Inline(TTreePrinter&) const {
  return std::string("<") + KindName() + ">";
}

std::string TPairNode::Inline(TTreePrinter& p) const {
  return "(" + p.Expr(First) + " " + p.Expr(Second) + ")";
}

std::string TSourcePosNode::Inline(TTreePrinter&) const {
  return "@" + std::to_string(Line) + ":" + std::to_string(Column);
}

std::string TCompoundName::Inline(TTreePrinter& p) const {
  std::string out;
  for (size_t i = 0; i < Names.size(); ++i) {
    if (i) out += '.';
    out += p.Name(Names[i]);
  }
  return out;
}

std::string TNumberNode::Inline(TTreePrinter&) const {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, Value);
  return std::string(buf, r.ptr);
}

std::string TStrNode::Inline(TTreePrinter& p) const {
  switch (Name) {
    case sUndefined: return "undefined";
    case sNull: return "null";
    case sFalse: return "false";
    case sTrue: return "true";
    default: return IsLiteral ? p.Quote(Name) : p.Name(Name);
  }
}

std::string TLvalueNode::Inline(TTreePrinter& p) const {
  if (IsSlashPath)
    return "(slash " + TTreePrinter::QuoteText(TargetPath) + " " +
           TTreePrinter::QuoteText(Variable) +
           (PropertyIndex >= 0 ? " #" + std::to_string(PropertyIndex) : "") +
           ")";
  if (IsEval) return "(eval " + p.Expr(Member) + ")";
  if (!Base) return p.Expr(Member);
  if (IsIndex()) return "([] " + p.Expr(Base) + " " + p.Expr(Member) + ")";
  return "(. " + p.Expr(Base) + " " + p.Expr(Member) + ")";
}

std::string TAssignNode::Inline(TTreePrinter& p) const {
  if (Op == TK_INCR || Op == TK_DECR)
    return std::string("(") + ((Flags & nfPostfix) ? "post" : "pre") +
           AssignOpName(Op) + " " + p.Expr(Target) + ")";
  return std::string("(") + AssignOpName(Op) + " " + p.Expr(Target) + " " +
         p.Expr(Value) + ")";
}

std::string TBinOpNode::Inline(TTreePrinter& p) const {
  return std::string("(") + OpName(Op) + " " + p.Expr(Left) + " " +
         p.Expr(Right) + ")";
}

std::string TUnOpNode::Inline(TTreePrinter& p) const {
  return std::string("(") + (Op == '-' ? "neg" : Op == '+' ? "num" : OpName(Op)) + " " +
         p.Expr(Operand) + ")";
}

std::string TExprListNode::Inline(TTreePrinter& p) const {
  const char* kind = (Flags & nfArrayLiteral)    ? "array"
                     : (Flags & nfObjectLiteral) ? "object"
                     : (Flags & nfComma)         ? "comma"
                                                 : "args";
  return std::string("(") + kind + Join(p, Items) + ")";
}

std::string TFuncCallNode::Inline(TTreePrinter& p) const {
  std::string out = (Flags & nfNew) ? "(new " : "(call ";
  if (CallsValue)
    out += p.Expr(Base);
  else if (Method)
    out += p.Expr(Base) + "[" + p.Expr(Method) + "]";
  else {
    if (Base) out += p.Expr(Base) + ".";
    out += p.Name(Name);
  }
  if (Args) out += Join(p, Args->Items);
  return out + ")";
}

void TStmtListNode::Print(TTreePrinter& p) const {
  p.Line("block");
  p.Indent();
  for (auto* item : Items) item->Print(p);
  p.Outdent();
}

void TNullStmtNode::Print(TTreePrinter& p) const { p.Line(";"); }

void TListingStmtNode::Print(TTreePrinter& p) const {
  p.Line("listing " + TTreePrinter::QuoteText(Text));
}

void TIfStmtNode::Print(TTreePrinter& p) const {
  // A conditional expression used as a statement.
  if (Flags & nfDiscard) return p.Line(Inline(p));
  p.Line("if " + p.Expr(Condition));
  p.Child(Then);
  if (Else) {
    p.Line("else");
    p.Child(Else);
  }
}

std::string TIfStmtNode::Inline(TTreePrinter& p) const {
  return "(? " + p.Expr(Condition) + " " + p.Expr(Then) + " " + p.Expr(Else) +
         ")";
}

void TSwitchCaseNode::Print(TTreePrinter& p) const {
  p.Line(Expr ? "case " + p.Expr(Expr) : "default");
  if (Stmts) p.Child(Stmts);
}

void TSwitchCaseListNode::Print(TTreePrinter& p) const {
  for (auto* item : Items) item->Print(p);
}

void TSwitchStmtNode::Print(TTreePrinter& p) const {
  p.Line("switch " + p.Expr(Selector));
  if (Cases) p.Child(Cases);
}

void TWaitForFrameNode::Print(TTreePrinter& p) const {
  p.Line("ifFrameLoaded " + std::to_string(Frame));
  p.Child(Stmt);
}

void TLoopStmtNode::Print(TTreePrinter& p) const {
  p.Line(std::string((Flags & nfDoWhile) ? "do-while " : "while ") +
         p.Expr(Condition));
  p.Child(Body);
}

void TForStmtNode::Print(TTreePrinter& p) const {
  p.Line("for");
  p.Indent();
  if (Init && dynamic_cast<const TVarDeclListNode*>(Init)) {
    p.Line("init");
    p.Child(Init);
  } else {
    p.Line("init " + p.Expr(Init));
  }
  p.Line("cond " + p.Expr(Condition));
  p.Line("step " + p.Expr(Step));
  p.Outdent();
  p.Child(Body);
}

void TForInStmtNode::Print(TTreePrinter& p) const {
  p.Line(std::string("for-in ") + (IsVar ? "var " : "") + p.Name(VarName) +
         " " + p.Expr(Object));
  p.Child(Body);
}

void TBreakStmtNode::Print(TTreePrinter& p) const { p.Line("break"); }
void TContinueStmtNode::Print(TTreePrinter& p) const { p.Line("continue"); }

void TReturnStmtNode::Print(TTreePrinter& p) const {
  p.Line(Value ? "return " + p.Expr(Value) : "return");
}

void TWithStmtNode::Print(TTreePrinter& p) const {
  p.Line("with " + p.Expr(Object));
  p.Child(Body);
}

void TSetTargetNode::Print(TTreePrinter& p) const {
  p.Line("tellTarget " + p.Expr(Target));
  p.Child(Body);
}

void TCatchNode::Print(TTreePrinter& p) const {
  p.Line("catch " + p.Name(VarName) + p.TypeSuffix(TypeName));
  if (Stmts) p.Child(Stmts);
}

void TTryStmtNode::Print(TTreePrinter& p) const {
  p.Line("try");
  p.Child(Try);
  if (Catch) Catch->Print(p);
  if (HasFinally) {
    p.Line("finally");
    if (Finally) p.Child(Finally);
  }
}

void TThrowStmtNode::Print(TTreePrinter& p) const {
  p.Line("throw " + p.Expr(Value));
}

void TVarDeclNode::Print(TTreePrinter& p) const {
  std::string head = "var" + Modifiers(Ident) + " " +
                     (Ident ? p.Name(Ident->Name) : "?") + p.TypeSuffix(Type);
  if (Value) head += " = " + p.Expr(Value);
  p.Line(head);
}

void TVarDeclListNode::Print(TTreePrinter& p) const {
  if (IsNestedFunction) {
    for (auto* item : Items) {
      auto* f = dynamic_cast<const TFuncDefNode*>(item->Value);
      std::string name = item->Ident ? p.Name(item->Ident->Name) : "?";
      if (!f) {
        p.Line("nested function " + name);
        continue;
      }
      p.Line("nested function " + name + " " + p.Expr(f->Args) +
             p.TypeSuffix(f->ReturnType));
      if (f->Body) {
        p.Indent();
        for (auto* stmt : f->Body->Items) stmt->Print(p);
        p.Outdent();
      }
    }
    return;
  }
  for (auto* item : Items) item->Print(p);
}

std::string TArgDeclNode::Inline(TTreePrinter& p) const {
  return Ident ? p.Name(Ident->Name) + p.TypeSuffix(Ident->Type) : "?";
}

std::string TArgDeclListNode::Inline(TTreePrinter& p) const {
  std::string out = "(";
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i) out += ' ';
    out += p.Expr(Items[i]);
  }
  return out + ")";
}

void TFuncDefNode::Print(TTreePrinter& p) const {
  std::string head = "function";
  if (Flags & nfGetter) head += " get";
  if (Flags & nfSetter) head += " set";
  head += Modifiers(Ident);
  if (Name) head += " " + p.Name(Name);
  head += " " + p.Expr(Args) + p.TypeSuffix(ReturnType);
  if (!Body) head += ";";
  p.Line(head);
  if (Body) {
    p.Indent();
    for (auto* item : Body->Items) item->Print(p);
    p.Outdent();
  }
}

std::string TFuncDefNode::Inline(TTreePrinter& p) const {
  // A function literal: its body on one line, statements joined by "; ".
  std::string out = "(function " + p.Expr(Args) + p.TypeSuffix(ReturnType);
  if (Body) {
    TTreePrinter sub = p.Fresh();
    for (auto* item : Body->Items) item->Print(sub);
    std::string joined;
    size_t pos = 0;
    const std::string& text = sub.Text();
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      size_t first = text.find_first_not_of(' ', pos);
      if (first < end) joined += (joined.empty() ? "" : "; ") +
                                 text.substr(first, end - first);
      pos = end + 1;
    }
    out += " {" + joined + "}";
  }
  return out + ")";
}

std::string TEventListNode::Inline(TTreePrinter& p) const {
  std::string out;
  if (Kind == hkKeyPress && Items.empty())
    return "keyPress " + TTreePrinter::QuoteText(KeyText);
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i) out += ", ";
    out += p.Expr(Items[i]->First);
    if (Items[i]->Second) {
      out += ' ';
      out += p.Expr(Items[i]->Second);
    }
  }
  return out;
}

void TProgramNode::Print(TTreePrinter& p) const {
  if (Events)
    p.Line(std::string(Events->Kind == TEventListNode::hkClip ? "onClipEvent ("
                                                              : "on (") +
           p.Expr(Events) + ")");
  else
    p.Line("program");
  p.Indent();
  for (auto* item : Items) item->Print(p);
  p.Outdent();
}

void TClassBodyNode::Print(TTreePrinter& p) const {
  for (auto* item : Items) item->Print(p);
}

std::string TClassImplListNode::Inline(TTreePrinter& p) const {
  std::string out;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i) out += ", ";
    out += p.Expr(Items[i]);
  }
  return out;
}

void TClassDefNode::CollectDependencies(std::vector<TClassInfo*>&) const {}

void TClassImplNode::Print(TTreePrinter& p) const {
  std::string head = "class" + ClassModifiers(Modifiers) + " " + p.Expr(Name);
  if (SuperName) head += " extends " + p.Expr(SuperName);
  if (Interfaces) head += " implements " + p.Expr(Interfaces);
  p.Line(head);
  if (Body) p.Child(Body);
}

void TClassImplNode::CollectDependencies(std::vector<TClassInfo*>& out) const {
  if (SuperClass) out.push_back(SuperClass);
  out.insert(out.end(), InterfaceClasses.begin(), InterfaceClasses.end());
}

void TClassIntfNode::Print(TTreePrinter& p) const {
  std::string head = "interface " + p.Expr(Name);
  if (ExtendsName) head += " extends " + p.Expr(ExtendsName);
  p.Line(head);
  if (Body) p.Child(Body);
}

void TClassIntfNode::CollectDependencies(std::vector<TClassInfo*>& out) const {
  if (Extends) out.push_back(Extends);
}

void TImportNode::Print(TTreePrinter& p) const {
  p.Line("import " + p.Expr(Name) + (Wildcard ? ".*" : ""));
}

}  // namespace sw
