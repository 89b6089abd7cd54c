/*
 * Serves rows and applies changes in process: the server finds a provider by name and forwards the
 * call, and the provider turns its source's rows into packets and change packets into calls on the
 * source. A data request is kept in the provider and takes effect when the next fetch opens the
 * result; later fetches continue from where the last one ended. Changes are decoded, checked
 * against the source's columns and applied recursively through nested rows within one transaction.
 * The server keeps pointers and a provider keeps a reference, so sources must outlive their
 * providers, and providers the server.
 */
#include "platform/data/AppServer.h"

namespace platform {

TLocalProvider::TLocalProvider(String name, TProviderSource& source)
    : name_(std::move(name)), source_(source) {
}

bool TProviderSource::WriteNext(TRowsPacketWriter& packet) {
    TRow row;
    if (!Next(row)) {
        return false;
    }
    // A source that overrides this method bypasses the check and must itself write rows that fit
    // the schema.
    if (row.size() != Schema()->Columns.size()) {
        throw EDatabaseError("The provider's row does not match its columns");
    }
    packet.Row(row);
    return true;
}

AnsiBytes TLocalProvider::GetRecords(int count, int& recsOut, int options) {
    // The first fetch after a data request opens the result even without grReset.
    if (!open_ || (options & grReset)) {
        source_.Open(request_);
        open_ = true;
        atEnd_ = false;
    }
    TRowsPacketWriter packet(*source_.Schema());
    // A count of 0 reads no row and gives a packet with the schema alone. Once the end is seen,
    // further calls give empty packets without asking the source again, until the result is
    // reopened.
    while (!atEnd_ && (count < 0 || static_cast<int>(packet.RowCount()) < count)) {
        if (!source_.WriteNext(packet)) {
            atEnd_ = true;
        }
    }
    recsOut = static_cast<int>(packet.RowCount());
    return packet.Finish();
}

Variant TDataRequest::ToVariant() const {
    return VarArrayOf({Variant::FromOleStr(Where), Variant(OrderBy)});
}

TDataRequest TDataRequest::FromVariant(const Variant& data) {
    if (data.IsEmpty() || data.IsNull())
        return {};
    if (!data.IsArray())
        return {VarToStr(data), {}};
    // Byte arrays are refused here because the indexing below works only on arrays of Variants.
    if (data.DimCount() != 1 || data.IsByteArray())
        throw EDatabaseError("a data request is [condition, order]");
    const VarArrayBound bound = data.Bound(1);
    // Items count from the array's own low bound: with bounds 5..5, offset 0 reads item 5 and
    // offset 1 gives an empty order. Items after the second are ignored.
    const auto text = [&](int offset) {
        // The client's bounds may stand at the edge of an int.
        if (Int64{bound.LowBound} + offset > bound.HighBound)
            return String();
        const Variant& item = data[bound.LowBound + offset];
        if (item.IsArray())
            throw EDatabaseError("a data request is [condition, order]");
        return VarToStr(item);
    };
    return {text(0), text(1)};
}

Variant TLocalProvider::DataRequest(const Variant& data) {
    // A handler replaces the default entirely: the kept request and the running result stay as
    // they are.
    if (OnDataRequest) {
        return OnDataRequest(this, data);
    }
    // Parsed before the result is closed, so a malformed request raises and leaves the current
    // result running.
    request_ = TDataRequest::FromVariant(data);
    open_ = false;
    return Variant();
}

void TLocalProvider::ApplyRows(const TTableSchema& schema, const std::vector<TDeltaRow>& rows,
                               TApplyChange& context, int maxErrors, TApplyResult& result,
                               bool& stop) {
    auto refuse = [&](TApplyError error) {
        result.Errors.push_back(std::move(error));
        // With maxErrors 0 the first refusal stops the run; with 2 the third does. A negative
        // limit never stops it.
        if (maxErrors >= 0 && static_cast<int>(result.Errors.size()) > maxErrors) {
            stop = true;
        }
    };
    auto applyNested = [&](const TDeltaRow& row) {
        for (size_t column = 0; column < row.Nested.size() && !stop; ++column) {
            if (row.Nested[column].empty()) {
                continue;
            }
            // The master stays on both stacks only while its details are applied, so the source
            // sees the full chain above a nested change.
            context.Masters.push_back(&row);
            context.MasterColumns.push_back(static_cast<int>(column));
            ApplyRows(*schema.Columns[column].Nested, row.Nested[column], context, maxErrors,
                      result, stop);
            context.Masters.pop_back();
            context.MasterColumns.pop_back();
        }
    };
    for (const TDeltaRow& row : rows) {
        if (stop) {
            return;
        }
        const bool deleted = row.Status == TUpdateStatus::usDeleted;
        if (deleted) {
            // Details go before their master.
            const size_t errorsBefore = result.Errors.size();
            applyNested(row);
            if (result.Errors.size() > errorsBefore) {
                // The master counts as an error of its own: with maxErrors 1, one refused detail
                // is tolerated, but its master makes two and stops the run.
                if (!stop) {
                    refuse({row.RowNumber, "Its detail rows could not be deleted", {}, 0, 0});
                }
                continue;
            }
        }
        // An unmodified row is not sent to the source, but its nested rows may still hold changes
        // and are applied below.
        if (row.Status != TUpdateStatus::usUnmodified) {
            context.Kind = row.Status == TUpdateStatus::usModified   ? TUpdateKind::ukModify
                           : row.Status == TUpdateStatus::usInserted ? TUpdateKind::ukInsert
                                                                     : TUpdateKind::ukDelete;
            // Set after the details of a deleted row have run, since the recursion overwrites
            // these shared fields.
            context.Schema = &schema;
            context.Row = &row;
            try {
                source_.Apply(context);
            } catch (const EUpdateError& e) {
                refuse({row.RowNumber, e.Message, e.Context, e.ErrorCode, e.PreviousError,
                        CurrentRow(context)});
                continue;
            } catch (const std::exception& e) {
                refuse({row.RowNumber, e.what(), {}, 0, 0, CurrentRow(context)});
                continue;
            }
        }
        // The nested rows of a refused master are not applied.
        if (!deleted) {
            applyNested(row);
        }
    }
}

std::optional<TRow> TLocalProvider::CurrentRow(const TApplyChange& change) {
    if (change.Kind == TUpdateKind::ukInsert) {
        return {};
    }
    // Runs while a refusal is being recorded, so a failure here must not replace the original
    // error or end the whole run.
    try {
        std::optional<TRow> row = source_.CurrentRow(change);
        if (row && row->size() == change.Schema->Columns.size()) {
            for (size_t i = 0; i < row->size(); ++i) {
                if (change.Schema->Columns[i].DataType == TFieldType::ftDataSet) {
                    (*row)[i] = std::monostate{};
                }
            }
            return row;
        }
    } catch (const std::exception&) {
        // The refusal stands without the row.
    }
    return {};
}

namespace {

// Columns must agree in number, order, name and type, at every nesting level; a data-set column
// without a nested schema on either side counts as a mismatch.
bool SameColumns(const TTableSchema& a, const TTableSchema& b) {
    if (a.Columns.size() != b.Columns.size()) {
        return false;
    }
    for (size_t i = 0; i < a.Columns.size(); ++i) {
        const TColumnDef& x = a.Columns[i];
        const TColumnDef& y = b.Columns[i];
        if (!SameFieldName(x.Name, y.Name) || x.DataType != y.DataType) {
            return false;
        }
        if (x.DataType == TFieldType::ftDataSet &&
            (!x.Nested || !y.Nested || !SameColumns(*x.Nested, *y.Nested))) {
            return false;
        }
    }
    return true;
}

} // namespace

AnsiBytes TLocalProvider::ApplyUpdates(const AnsiBytes& delta, int maxErrors, int& errorCount) {
    const TDeltaPacket packet = DecodeDeltaPacket(delta);
    // Checked before the transaction starts, so a mismatch raises with nothing to roll back.
    if (!SameColumns(*packet.Schema, *source_.Schema())) {
        throw EDatabaseError("Provider " + name_ + ": the changes do not match its columns");
    }
    TApplyResult result;
    source_.StartTransaction();
    try {
        TApplyChange context;
        bool stop = false;
        ApplyRows(*packet.Schema, packet.Rows, context, maxErrors, result, stop);
        result.Committed = maxErrors < 0 || static_cast<int>(result.Errors.size()) <= maxErrors;
        if (result.Committed) {
            source_.Commit();
        } else {
            source_.Rollback();
        }
    } catch (...) {
        // Reached when something other than a recorded refusal fails, including the commit itself;
        // the caller then gets the exception and errorCount is left unset.
        source_.Rollback();
        throw;
    }
    errorCount = static_cast<int>(result.Errors.size());
    return EncodeApplyResult(result);
}

void TLocalAppServer::AddProvider(TLocalProvider& provider) {
    providers_.push_back(&provider);
}

TLocalProvider& TLocalAppServer::Find(const String& name) const {
    // Names are not checked for duplicates when added, so the provider added first wins.
    for (TLocalProvider* provider : providers_) {
        if (SameFieldName(provider->Name(), name)) {
            return *provider;
        }
    }
    throw EDatabaseError("Provider '" + name + "' not found");
}

AnsiBytes TLocalAppServer::AS_GetRecords(const String& ProviderName, int Count, int& RecsOut,
                                         int Options) {
    return Find(ProviderName).GetRecords(Count, RecsOut, Options);
}

AnsiBytes TLocalAppServer::AS_ApplyUpdates(const String& ProviderName, const AnsiBytes& Delta,
                                           int MaxErrors, int& ErrorCount) {
    return Find(ProviderName).ApplyUpdates(Delta, MaxErrors, ErrorCount);
}

Variant TLocalAppServer::AS_DataRequest(const String& ProviderName, const Variant& Data) {
    return Find(ProviderName).DataRequest(Data);
}

std::vector<String> TLocalAppServer::AS_GetProviderNames() {
    std::vector<String> names;
    for (const TLocalProvider* provider : providers_) {
        names.push_back(provider->Name());
    }
    return names;
}

} // namespace platform
