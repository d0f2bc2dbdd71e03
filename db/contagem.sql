-- Count database of one terminal: one row per recorded entry.
-- The station never writes NREG: the trigger numbers each new row from GEN_CONTAGEM_NREG, so a
-- newer row always has a higher number than every earlier one.

CREATE TABLE CONTAGEM (
  NREG        INTEGER NOT NULL,
  CODIGOBARRA VARCHAR(30),
  OP          CHAR(1),
  QTDE        NUMERIC(15,4),
  DESCRICAO   VARCHAR(60),
  CONSTRAINT PK_CONTAGEM PRIMARY KEY (NREG)
);

CREATE GENERATOR GEN_CONTAGEM_NREG;

SET TERM ^ ;
CREATE TRIGGER CONTAGEM_BI FOR CONTAGEM
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.NREG IS NULL) THEN
    NEW.NREG = GEN_ID(GEN_CONTAGEM_NREG, 1);
END^
SET TERM ; ^

-- The counted-rows list is read newest first; the primary key's ascending index cannot serve that.
CREATE DESCENDING INDEX IDX_CONTAGEM_NREG_DESC ON CONTAGEM (NREG);

-- Searching one barcode and grouping by barcode during the stock feed.
CREATE INDEX IDX_CONTAGEM_CODIGOBARRA ON CONTAGEM (CODIGOBARRA);

-- Rows stored while the back office could not be asked: their descriptions are still to be
-- looked up. A mark goes once its row has been looked up. Count databases made before this table
-- existed get it when the station first needs it.
CREATE TABLE CONTAGEM_PENDENTE (
  NREG INTEGER NOT NULL,
  CONSTRAINT PK_CONTAGEM_PENDENTE PRIMARY KEY (NREG)
);
