-- ZQ back office: the tables and columns the station reads and writes, with their keys and
-- generators. Meant for a database created with DEFAULT CHARACTER SET WIN1252.
-- EMPRESA and TEMP come from comum.sql.

-- COD_PROD is text but is compared with unquoted numbers, so it must only ever hold digits.
-- EST_F defaults to 0: the stock feed adds to it, and NULL + n stays NULL.
CREATE TABLE PRODUTOS (
  GRUPO_PROD  INTEGER NOT NULL,
  COD_PROD    VARCHAR(20) NOT NULL,
  COD_EMPRESA INTEGER NOT NULL,
  DESCR_PROD  VARCHAR(62),
  UNIDADE     VARCHAR(3) DEFAULT 'UN',
  PRECO_VENDA DOUBLE PRECISION DEFAULT 0,
  PRECO_CUSTO DOUBLE PRECISION DEFAULT 0,
  EST_F       DOUBLE PRECISION DEFAULT 0,
  EST_MINIMO  DOUBLE PRECISION DEFAULT 0,
  NCM         VARCHAR(10),
  ATIVO       CHAR(1) DEFAULT 'S',
  CONSTRAINT PK_PRODUTOS PRIMARY KEY (GRUPO_PROD, COD_PROD, COD_EMPRESA)
);

CREATE INDEX IDX_PRODUTOS_COD_PROD ON PRODUTOS (COD_PROD);

-- Barcodes of products; codes of up to 8 digits are kept zero-padded to 13.
CREATE TABLE COD_BARRA (
  COD_BARRA VARCHAR(20),
  COD_PROD  VARCHAR(20)
);

CREATE INDEX IDX_COD_BARRA_COD_BARRA ON COD_BARRA (COD_BARRA);

-- Terminal registry of the consolidation.
CREATE TABLE TRAVUNO_TERMINAL (
  ID            INTEGER NOT NULL,
  NOME_TERMINAL VARCHAR(30),
  CAMINHO       VARCHAR(100),
  OPRADOR       VARCHAR(30),
  CONSTRAINT PK_TRAVUNO_TERMINAL PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_TRAVUNO_TERMINAL_ID;
